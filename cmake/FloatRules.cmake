# The rules every floating-point computation of the build is compiled by, so that the game's
# simulation gives the same bits from GCC on the desktop and from emscripten's clang in the page,
# optimised or not (docs/ARCHITECTURE.md, "Determinism across builds"):
# - no contraction (a * b + c stays two roundings, never one fused step) and no fast-math;
# - the functions of libm/ (one implementation in every build) are never worked out by the
#   compiler: clang folds a call with constant arguments through the machine's own libm unless
#   the function is no builtin to it; GCC folds its __builtin_ forms (which libstdc++'s float
#   overloads call) with MPFR whatever -fno-builtin says, and only -frounding-math makes it keep
#   the inexact ones for run time. What GCC still rewrites (sin and cos of one angle into
#   sincos, pow(x, 2) into x * x, cos(-x) into cos(x)) gives the same bits, as libm/'s tests
#   check.
#
# Included by the build, it sets CH_FLOAT_RULES for the compiler in use. Run as a script,
#   cmake -DCOMPILER=GNU|Clang -P cmake/FloatRules.cmake
# prints the rules on one line, for the libraries that scripts/*-deps.sh build with them.

# The functions libm/ supplies (each also with the f suffix, for float).
set(CH_LIBM_FUNCTIONS acos acosh asin asinh atan atan2 atanh cbrt cos cosh exp exp2 expm1 hypot
    log log10 log1p log2 pow sin sincos sinh tan tanh)

function(ch_float_rules out compiler)
  set(rules -ffp-contract=off -fno-fast-math)
  foreach(fn ${CH_LIBM_FUNCTIONS})
    list(APPEND rules -fno-builtin-${fn} -fno-builtin-${fn}f)
  endforeach()
  if(compiler STREQUAL "GNU")
    list(APPEND rules -frounding-math)
  endif()
  set(${out} ${rules} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT COMPILER MATCHES "^(GNU|Clang)$")
    message(FATAL_ERROR "FloatRules.cmake: give -DCOMPILER=GNU or -DCOMPILER=Clang")
  endif()
  ch_float_rules(rules ${COMPILER})
  list(JOIN rules " " line)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${line}")
else()
  ch_float_rules(CH_FLOAT_RULES ${CMAKE_CXX_COMPILER_ID})
endif()
