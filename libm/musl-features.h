/* What musl's sources take from its internal features.h, which is not part of the sources
 * libm/ builds: symbols kept inside the library, and weak aliases. */
#define hidden __attribute__((__visibility__("hidden")))
#define weak __attribute__((__weak__))
#define weak_alias(old, new) extern __typeof(old) new __attribute__((__weak__, __alias__(#old)))
