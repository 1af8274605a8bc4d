/* The two types musl's math.h takes from its own bits/alltypes.h. Emscripten's C library is
 * musl and has that header; glibc has not, and its own math.h cannot stand in (it declares
 * __sin and __cos, which are musl's kernels here). Both targets evaluate float and double in
 * their own precision (FLT_EVAL_METHOD 0). */
#if __has_include_next(<bits/alltypes.h>)
#include_next <bits/alltypes.h>
#else
#if defined(__NEED_float_t) && !defined(__DEFINED_float_t)
typedef float float_t;
#define __DEFINED_float_t
#endif
#if defined(__NEED_double_t) && !defined(__DEFINED_double_t)
typedef double double_t;
#define __DEFINED_double_t
#endif
#endif
