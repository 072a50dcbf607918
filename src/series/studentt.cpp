/*
 * Computes Student's t through a chain of functions: twoSided95 asks quantile, which inverts cdf,
 * which rests on regularizedBeta and its continued fraction. Arguments outside a function's range
 * give a value that is not a number, and callers pass it on. Only twoSided95 keeps state, a table
 * guarded by a mutex.
 */
#include "studentt.h"

#include <QMutex>
#include <QMutexLocker>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The continued fraction of the incomplete beta function, by the modified
// Lentz method; it converges fast for x < (a + 1) / (a + b + 2).
double betaFraction(double x, double a, double b)
{
    constexpr double tiny = 1e-300;
    constexpr double epsilon = 1e-16;
    const double qab = a + b;
    const double qap = a + 1;
    const double qam = a - 1;
    double c = 1;
    double d = 1 - qab * x / qap;
    // d is divided into 1 next, so a value near zero is replaced by a tiny one.
    if (std::fabs(d) < tiny)
        d = tiny;
    d = 1 / d;
    double h = d;
    // Each turn applies two terms of the fraction. Doubles beside 1 differ from it by more than
    // epsilon, so the loop ends early only when step is exactly 1.
    for (int m = 1; m <= 1000; ++m) {
        const int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = 1 + aa / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1) < epsilon)
            break;
    }
    return h;
}

// The slope of cdf, for the Newton steps; logarithms keep the gamma functions from overflowing at
// large df.
double density(double t, double df)
{
    const double logNorm =
        std::lgamma((df + 1) / 2) - std::lgamma(df / 2) - 0.5 * std::log(df * M_PI);
    return std::exp(logNorm - (df + 1) / 2 * std::log1p(t * t / df));
}

} // namespace

double StudentT::regularizedBeta(double x, double a, double b)
{
    if (!(x >= 0 && x <= 1 && a > 0 && b > 0))
        return notANumber;
    if (x == 0 || x == 1)
        return x;
    const double logFront =
        std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x);
    const double front = std::exp(logFront);
    // Beyond this limit the fraction converges slowly, so I_x(a, b) = 1 - I_(1-x)(b, a) is used.
    // For a = 1, b = 0.5 the limit is about 0.571.
    if (x < (a + 1) / (a + b + 2))
        return front * betaFraction(x, a, b) / a;
    return 1 - front * betaFraction(1 - x, b, a) / b;
}

double StudentT::cdf(double t, double df)
{
    if (std::isnan(t) || !(df > 0))
        return notANumber;
    if (std::isinf(t))
        return t > 0 ? 1 : 0;
    // The beta value covers both tails, hence the half. For t = 1, df = 1 it is 0.5, so tail is
    // 0.25 and the result 0.75.
    const double tail = 0.5 * regularizedBeta(df / (df + t * t), df / 2, 0.5);
    return t > 0 ? 1 - tail : tail;
}

double StudentT::quantile(double p, double df)
{
    if (!(p > 0 && p < 1) || !(df > 0))
        return notANumber;
    // By symmetry 0.025 becomes minus the quantile at 0.975, so the search below needs only
    // positive t.
    if (p < 0.5)
        return -quantile(1 - p, df);
    if (p == 0.5)
        return 0;
    // A bracket [low, high] around the answer, then Newton steps that fall
    // back to halving the bracket when they would leave it.
    double low = 0;
    double high = 1;
    // For p = 0.975 and df = 1 the bracket ends as 8 to 16, around 12.7.
    while (cdf(high, df) < p && high < 1e300) {
        low = high;
        high *= 2;
    }
    double t = (low + high) / 2;
    for (int i = 0; i < 200; ++i) {
        const double f = cdf(t, df) - p;
        if (f == 0)
            return t;
        if (f < 0)
            low = t;
        else
            high = t;
        double next = t - f / density(t, df);
        // Written with a negation so that a step that is not a number also falls back to halving.
        if (!(next > low && next < high))
            next = (low + high) / 2;
        if (std::fabs(next - t) <= 1e-15 * std::fabs(t))
            return next;
        t = next;
    }
    return t;
}

double StudentT::twoSided95(double df)
{
    constexpr double p = 0.975;
    constexpr int remembered = 100000;
    // The first test also catches a df that is not a number, before it is turned into an index.
    if (!(df >= 1) || df != std::floor(df) || df > remembered)
        return quantile(p, df);
    static QMutex mutex;
    static std::vector<double> known;
    const auto index = std::size_t(df);
    // Held to the end, since resize may move the table while another thread reads it.
    QMutexLocker lock(&mutex);
    if (known.size() <= index)
        known.resize(index + 1, notANumber);
    if (std::isnan(known[index]))
        known[index] = quantile(p, df);
    return known[index];
}
