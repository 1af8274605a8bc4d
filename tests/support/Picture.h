#pragma once
// A PNG read back for region checks: mean colours and pixel shares over boxes given in
// fractions of the picture (x0, y0 top-left).

#include <cstdlib>
#include <string>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace ch::test {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

class Picture {
  public:
    Picture() = default;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    ~Picture() { stbi_image_free(data_); }

    bool load(const std::string& path) {
        int n = 0;
        data_ = stbi_load(path.c_str(), &w_, &h_, &n, 3);
        return data_ != nullptr;
    }
    int width() const { return w_; }
    int height() const { return h_; }
    Rgb at(int x, int y) const {
        const unsigned char* p = data_ + (static_cast<long>(y) * w_ + x) * 3;
        return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
    }
    Rgb mean(double x0, double y0, double x1, double y1) const {
        Rgb m;
        long n = 0;
        forBox(x0, y0, x1, y1, [&](const Rgb& c) {
            m.r += c.r;
            m.g += c.g;
            m.b += c.b;
            ++n;
        });
        if (n > 0) {
            m.r /= n;
            m.g /= n;
            m.b /= n;
        }
        return m;
    }
    /// Share of the box's pixels for which `pred` holds.
    template <class Pred>
    double share(double x0, double y0, double x1, double y1, Pred pred) const {
        long hit = 0, n = 0;
        forBox(x0, y0, x1, y1, [&](const Rgb& c) {
            hit += pred(c) ? 1 : 0;
            ++n;
        });
        return n > 0 ? static_cast<double>(hit) / n : 0.0;
    }
    /// Mean absolute difference per channel against another picture of the same size, over a box.
    double difference(const Picture& other, double x0, double y0, double x1, double y1) const {
        double sum = 0;
        long n = 0;
        for (int y = static_cast<int>(y0 * h_); y < static_cast<int>(y1 * h_); ++y) {
            for (int x = static_cast<int>(x0 * w_); x < static_cast<int>(x1 * w_); ++x) {
                const Rgb a = at(x, y), b = other.at(x, y);
                sum += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
                ++n;
            }
        }
        return n > 0 ? sum / (3.0 * static_cast<double>(n)) : 0.0;
    }

  private:
    template <class F>
    void forBox(double x0, double y0, double x1, double y1, F f) const {
        for (int y = static_cast<int>(y0 * h_); y < static_cast<int>(y1 * h_); ++y) {
            for (int x = static_cast<int>(x0 * w_); x < static_cast<int>(x1 * w_); ++x) {
                f(at(x, y));
            }
        }
    }

    unsigned char* data_ = nullptr;
    int w_ = 0, h_ = 0;
};

/// Canvas units (origin at the centre, +y up, 1080 x 1920) to fractions of a 9:16 picture.
inline double fx(double x) {
    return (x + 540.0) / 1080.0;
}
inline double fy(double y) {
    return (960.0 - y) / 1920.0;
}

inline bool cyan(const Rgb& c) {
    return c.g > 150 && c.b > 150 && c.r < 120;
}
inline bool gold(const Rgb& c) {
    return c.r > 180 && c.g > 140 && c.b < 120;
}
inline bool bright(const Rgb& c) {
    return c.r + c.g + c.b > 500;
}

}  // namespace ch::test
