#ifndef STUDENTT_H
#define STUDENTT_H

// Student's t distribution, for confidence intervals of means: its
// distribution function through the regularized incomplete beta function,
// and its quantiles by Newton's method kept inside a bracket. Degrees of
// freedom need not be whole (Welch's interval).
class StudentT
{
public:
    // I_x(a, b) for 0 <= x <= 1 and a, b > 0; not a number otherwise.
    static double regularizedBeta(double x, double a, double b);
    // P(T <= t) with df > 0 degrees of freedom.
    static double cdf(double t, double df);
    // The t with cdf(t, df) = p, for 0 < p < 1; not a number otherwise.
    static double quantile(double p, double df);
    // The quantile at 0.975, which bounds a two-sided 95 % interval;
    // remembered for whole degrees of freedom. Safe on any thread.
    static double twoSided95(double df);
};

#endif
