/* pow and powf: musl's, except for the exponents GCC turns into arithmetic wherever it sees
 * them in C++ (std::pow's float overload is its builtin, which -fno-builtin does not reach):
 * x^1 -> x, x^2 -> x * x, x^-1 -> 1 / x. Here they are that same arithmetic, so a call GCC
 * rewrote and one that clang left as a call give the same bits. Each is the correctly rounded
 * power, which musl's approximation may miss by one unit in the last place. */

double ch_musl_pow(double x, double y);
float ch_musl_powf(float x, float y);

double pow(double x, double y) {
    if (y == 1.0) {
        return x;
    }
    if (y == 2.0) {
        return x * x;
    }
    if (y == -1.0) {
        return 1.0 / x;
    }
    return ch_musl_pow(x, y);
}

float powf(float x, float y) {
    if (y == 1.0f) {
        return x;
    }
    if (y == 2.0f) {
        return x * x;
    }
    if (y == -1.0f) {
        return 1.0f / x;
    }
    return ch_musl_powf(x, y);
}
