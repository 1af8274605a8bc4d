#pragma once
// The text drawing decodes with the platform's UTF-8 rules, the same the game's code uses.

#include "platform/protocol/Utf8.h"
