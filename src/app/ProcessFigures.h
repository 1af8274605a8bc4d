#pragma once

namespace ch {

/// The process's resident memory now, in kB, or -1 where the system does not tell.
long residentMemoryKb();
/// The most resident memory the process has had, in kB, or -1 where the system does not tell.
long peakMemoryKb();

}  // namespace ch
