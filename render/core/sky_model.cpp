// sky_model.cpp: the sun's place and the per-frame part of the daylight model, in double.
// Sources: A. J. Preetham, P. Shirley, B. Smits, "A Practical Analytic Model for Daylight",
// SIGGRAPH 1999 (the Perez coefficients, the zenith luminance and chromaticity, the aerosol
// coefficient beta from the turbidity); F. Kasten and A. T. Young 1989 for the air mass.
#include "render/core/sky_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degree = pi / 180;

double smoothstep(double a, double b, double x) {
    double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Haze 0 is very clear air, 1 a hazy day; the designed 0.5 a clear one.
double turbidityFor(double haze) {
    return 1.9 + 2.2 * haze;
}

// The Perez distribution (1 + A e^(B / cos theta)) (1 + C e^(D gamma) + E cos^2 gamma).
double perez(const double c[5], double cosTheta, double gamma) {
    const double cosGamma = std::cos(gamma);
    return (1 + c[0] * std::exp(c[1] / cosTheta)) *
           (1 + c[2] * std::exp(c[3] * gamma) + c[4] * cosGamma * cosGamma);
}

// Chromaticity at the zenith: (T^2, T, 1) M (thetaS^3, thetaS^2, thetaS, 1).
double zenithChromaticity(const double m[3][4], double t, double thetaS) {
    const double theta[4] = {thetaS * thetaS * thetaS, thetaS * thetaS, thetaS, 1};
    const double turbidity[3] = {t * t, t, 1};
    double sum = 0;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) sum += turbidity[r] * m[r][c] * theta[c];
    return sum;
}

// The sunlight's transmittance at 680, 550 and 440 nm over the air mass m: Rayleigh
// scattering (optical depth 0.0973 at 550 nm, as lambda^-4) and the aerosols' Angstrom law
// (beta lambda^-1.3, lambda in micrometres).
void transmittance(double airMass, double beta, double out[3]) {
    const double lambda[3] = {0.68, 0.55, 0.44};
    for (int i = 0; i < 3; i++) {
        const double rayleigh = 0.0973 * std::pow(0.55 / lambda[i], 4);
        const double aerosol = beta * std::pow(lambda[i], -1.3);
        out[i] = std::exp(-airMass * (rayleigh + aerosol));
    }
}

double airMassAt(double elevationDeg) {
    const double zenithDeg = 90 - std::max(elevationDeg, 0.0);
    return 1 / (std::cos(zenithDeg * degree) + 0.50572 * std::pow(96.07995 - zenithDeg, -1.6364));
}

// CIE xyY to linear sRGB (D65).
void xyYToRgb(double Y, double x, double y, double out[3]) {
    const double X = x / y * Y, Z = (1 - x - y) / y * Y;
    out[0] = 3.2406 * X - 1.5372 * Y - 0.4986 * Z;
    out[1] = -0.9689 * X + 1.8758 * Y + 0.0415 * Z;
    out[2] = 0.0557 * X - 0.2040 * Y + 1.0570 * Z;
}

// The picture's brightness for a sky whose zenith has luminance Y (kcd/m^2): the eye adapts,
// but only partly, so a sunset sky stays darker than noon's and the night is dark.
double exposureFor(double zenithLuminance) {
    return 0.18 / std::pow(std::max(zenithLuminance, 0.03), 0.75);
}

void put(float out[3], double r, double g, double b) {
    out[0] = float(r);
    out[1] = float(g);
    out[2] = float(b);
}

} // namespace

SkyDirection sunFromAngles(double elevationDeg, double azimuthDeg) {
    const double e = elevationDeg * degree, a = azimuthDeg * degree;
    return {-std::cos(e) * std::sin(a), std::sin(e), -std::cos(e) * std::cos(a)};
}

SkyDirection sunOnDayPath(double hour) {
    // A circle tilted 35 degrees from the vertical towards +z, run once a day.
    const double h = (hour - 12) * 15 * degree, tilt = 35 * degree;
    return {-std::sin(h), std::cos(h) * std::cos(tilt), std::cos(h) * std::sin(tilt)};
}

double dayHourAt(const DaylightSettings& settings, uint32_t ticks, uint32_t startTicks) {
    double hour = settings.hour;
    if (settings.dayLengthMin > 0) {
        // The clock's difference wraps like the tick count itself.
        const double elapsedMs = double(uint32_t(ticks - startTicks));
        hour += 24 * elapsedMs / (settings.dayLengthMin * 60000);
    }
    hour = std::fmod(hour, 24.0);
    return hour < 0 ? hour + 24 : hour;
}

SkyDirection sunAt(const DaylightSettings& settings, uint32_t ticks, uint32_t startTicks) {
    if (settings.fixedSun) return sunFromAngles(settings.elevation, settings.azimuth);
    return sunOnDayPath(dayHourAt(settings, ticks, startTicks));
}

// The sky's linear light along a direction above the horizon, between the table's entries as
// the shader reads them.
static void skyRadiance(const double table[skyTableRows][skyTableColumns][3], double y,
                        double cosGamma, double out[3]) {
    const double u = std::sqrt(std::max(0.5 - 0.5 * cosGamma, 0.0)) * (skyTableColumns - 1);
    const double v = std::sqrt(std::max(y, 0.0)) * (skyTableRows - 1);
    const int k = std::min(int(u), skyTableColumns - 2), r = std::min(int(v), skyTableRows - 2);
    const double fu = u - k, fv = v - r;
    for (int c = 0; c < 3; c++)
        out[c] = (table[r][k][c] * (1 - fu) + table[r][k + 1][c] * fu) * (1 - fv) +
                 (table[r + 1][k][c] * (1 - fu) + table[r + 1][k + 1][c] * fu) * fv;
}

// The land is drawn without the sky's tone curve, which lifts the dark: its sky light is taken
// half again as strong, so that a slope in the shade keeps the designed picture's balance with
// the sky above it.
constexpr double skyLightGain = 1.5;

// The light a surface facing n gets from the whole sky, over pi, is sum L(w) max(n.w, 0) dw /
// pi; to its first order in n (the two lowest bands of spherical harmonics, the clamped cosine
// convolved) that is mean + n . axes with mean = (1 / 4 pi) sum L dw and axes = (1 / 2 pi)
// sum L w dw over the whole sphere. Below the horizon the ground sends back a quarter of the
// sky's light on it. Under a closed cover the sky is one even grey, a little brighter than the
// clear sky's light on the ground, plus scattered, what the clouds scatter down of the sun's.
// Returns the cover's radiance.
static double setSkyLight(SkyState& s, const double table[skyTableRows][skyTableColumns][3],
                          SkyDirection sun, double scattered) {
    constexpr int rings = 16, sectors = 32;
    constexpr double cell = 2 * pi / (rings * sectors); // equal areas: rings even in sin(e)
    double sum[3] = {}, moment[3][3] = {};
    for (int i = 0; i < rings; i++) {
        const double y = (i + 0.5) / rings, across = std::sqrt(1 - y * y);
        for (int j = 0; j < sectors; j++) {
            const double a = 2 * pi * (j + 0.5) / sectors;
            const double w[3] = {across * std::sin(a), y, across * std::cos(a)};
            double radiance[3];
            skyRadiance(table, y, w[0] * sun.x + w[1] * sun.y + w[2] * sun.z, radiance);
            for (int c = 0; c < 3; c++) {
                sum[c] += radiance[c] * cell;
                for (int axis = 0; axis < 3; axis++)
                    moment[axis][c] += radiance[c] * w[axis] * cell;
            }
        }
    }
    const double overcast = s.overcast;
    double onGround[3], grey = 0;
    for (int c = 0; c < 3; c++) {
        onGround[c] = moment[1][c] / pi;
        grey += (c == 1 ? 0.7152 : c == 0 ? 0.2126 : 0.0722) * onGround[c];
    }
    // An even sky of radiance L: sum = 2 pi L, moment = (0, pi L, 0).
    const double cover = grey + scattered;
    for (int c = 0; c < 3; c++) {
        const double skySum = sum[c] + (2 * pi * cover - sum[c]) * overcast;
        const double ground = 0.25 * (onGround[c] + (cover - onGround[c]) * overcast);
        s.skyLightMean[c] = float(skyLightGain * (skySum + 2 * pi * ground) / (4 * pi));
        for (int axis = 0; axis < 3; axis++) {
            const double even = axis == 1 ? pi * cover : 0;
            const double skyMoment = moment[axis][c] + (even - moment[axis][c]) * overcast;
            const double groundMoment = axis == 1 ? -pi * ground : 0;
            s.skyLightAxes[axis][c] = float(skyLightGain * (skyMoment + groundMoment) / (2 * pi));
        }
    }
    return cover;
}

SkyState skyStateFor(SkyDirection sun, double haze, double clouds) {
    static const double perezY[5][2] = {{0.1787, -1.4630},
                                        {-0.3554, 0.4275},
                                        {-0.0227, 5.3251},
                                        {0.1206, -2.5771},
                                        {-0.0670, 0.3703}};
    static const double perezX[5][2] = {{-0.0193, -0.2592},
                                        {-0.0665, 0.0008},
                                        {-0.0004, 0.2125},
                                        {-0.0641, -0.8989},
                                        {-0.0033, 0.0452}};
    static const double perezYc[5][2] = {{-0.0167, -0.2608},
                                         {-0.0950, 0.0092},
                                         {-0.0079, 0.2102},
                                         {-0.0441, -1.6537},
                                         {-0.0109, 0.0529}};
    static const double zenithX[3][4] = {{0.00166, -0.00375, 0.00209, 0},
                                         {-0.02903, 0.06377, -0.03202, 0.00394},
                                         {0.11693, -0.21196, 0.06052, 0.25886}};
    static const double zenithY[3][4] = {{0.00275, -0.00610, 0.00317, 0},
                                         {-0.04214, 0.08970, -0.04153, 0.00516},
                                         {0.15346, -0.26756, 0.06670, 0.26688}};

    SkyState s{};
    const double t = turbidityFor(haze);
    const double elevation = std::asin(std::clamp(sun.y, -1.0, 1.0)) / degree;
    put(s.sun, sun.x, sun.y, sun.z);
    put(s.moon, -sun.x, -sun.y, -sun.z);

    double coefficients[3][5];
    for (int i = 0; i < 5; i++) {
        coefficients[0][i] = perezY[i][0] * t + perezY[i][1];
        coefficients[1][i] = perezX[i][0] * t + perezX[i][1];
        coefficients[2][i] = perezYc[i][0] * t + perezYc[i][1];
        for (int c = 0; c < 3; c++) s.perez[i][c] = float(coefficients[c][i]);
    }

    // The model is fitted for a sun above the horizon. Below it, the sky is the model's sky of
    // a sun on the horizon, fading by e for every 2 degrees of depth (a glow that is gone at
    // about -12, where twilight ends), over a night sky of its own.
    const double thetaS = std::min(std::acos(std::clamp(sun.y, -1.0, 1.0)), pi / 2);
    const double chi = (4.0 / 9 - t / 120) * (pi - 2 * thetaS);
    const double zenithLuminance = (4.0453 * t - 4.9710) * std::tan(chi) - 0.2155 * t + 2.4192;
    const double fade = elevation >= 0 ? 1 : std::exp(elevation / 2);
    const double exposure = exposureFor(zenithLuminance * fade);
    const double zenith[3] = {zenithLuminance * fade * exposure,
                              zenithChromaticity(zenithX, t, thetaS),
                              zenithChromaticity(zenithY, t, thetaS)};
    for (int c = 0; c < 3; c++) {
        s.zenithScale[c] = float(zenith[c] / perez(coefficients[c], 1, thetaS));
    }

    const double dayness = smoothstep(-8, 2, elevation);
    put(s.nightSky, 0.006 * (1 - dayness), 0.010 * (1 - dayness), 0.024 * (1 - dayness));
    s.starLevel = float(1.5 * (1 - smoothstep(-12, -4, elevation)));

    // The sunlight: its colour from the air it crosses, relative to a sun at the zenith, and
    // a strength that the eye's adaptation (the exposure against a noon sky's) lifts.
    const double beta = 0.04608365822050 * t - 0.04586025928522;
    double overhead[3], through[3];
    transmittance(1, beta, overhead);
    transmittance(airMassAt(elevation), beta, through);
    double relative[3], brightest = 0;
    for (int c = 0; c < 3; c++) {
        relative[c] = through[c] / overhead[c];
        brightest = std::max(brightest, relative[c]);
    }
    const double adaptation = exposure / exposureFor(8);
    const double sunVisible = smoothstep(-1, 1, elevation);
    const double strength = sunVisible * std::min(1.0, std::pow(brightest * adaptation, 0.3));
    double colour[3], clearSun[3];
    for (int c = 0; c < 3; c++) {
        colour[c] = relative[c] / brightest;
        clearSun[c] = 0.88 * strength * colour[c];
    }
    // Above the designed cover the clouds close over the sun: a cover of 1 lets a fifth through
    // to the ground, and scatters the rest into the sky's light (setSkyLight).
    s.overcast = float(std::clamp((clouds - designedClouds) * 2, 0.0, 1.0));
    const double passed = 1 - 0.8 * double(s.overcast);
    put(s.sunLight, clearSun[0] * passed, clearSun[1] * passed, clearSun[2] * passed);
    const double disc = sunVisible * (4 + 20 * strength);
    put(s.sunDisc, disc * colour[0], disc * colour[1], disc * colour[2]);

    const double moonElevation = -elevation;
    const double moonVisible = smoothstep(-1, 2, moonElevation) * (1 - dayness);
    put(s.moonLight, 0.16 * moonVisible, 0.18 * moonVisible, 0.25 * moonVisible);
    put(s.moonDisc, 0.8 * moonVisible, 0.8 * moonVisible, 0.88 * moonVisible);

    // Near a low sun the sky takes the colour of the light that crosses the most air.
    const double lowSun = 0.8 * (1 - smoothstep(0, 20, elevation)) * smoothstep(-12, -2, elevation);
    for (int c = 0; c < 3; c++) s.horizonTint[c] = float(1 + (colour[c] - 1) * lowSun);

    // The sky's light on the ground: the zenith's luminance as the picture shows it before
    // the tone curve, half in the zenith's colour, and the night's faint glow.
    double zenithRgb[3];
    xyYToRgb(zenith[0], zenith[1], zenith[2], zenithRgb);
    const double nightAmbient[3] = {0.03, 0.035, 0.055};
    for (int c = 0; c < 3; c++)
        s.ambient[c] = float(0.4 * (0.5 * std::max(zenithRgb[c], 0.0) + 0.5 * zenith[0]) +
                             nightAmbient[c] * (1 - dayness));

    // Clouds lit by the sun and the sky; an overcast sky's are greyer. The designed cover, 0.5,
    // keeps the designed threshold and density; 0 lifts the threshold above any density.
    const double overcast = s.overcast;
    // Their tops see the sun whatever the cover.
    for (int c = 0; c < 3; c++)
        s.cloud[c] = float(
            std::clamp(0.95 * clearSun[c] + 1.2 * s.ambient[c] + 2 * s.moonLight[c], 0.0, 1.0) *
            (1 - 0.4 * overcast));
    s.cloudCover[0] = float((designedClouds - clouds) * 3.6);
    s.cloudCover[1] = float(1 + 6 * std::max(clouds - designedClouds, 0.0));
    // Haze 0.5 is the designed fog exactly: 2^0.
    s.fogDensity = float(std::exp2(4 * haze - 2));

    // The sky's table. The distribution is a product of a factor by the height and one by the
    // angle from the sun: each once a row or a column, from the coefficients as floats. The
    // height's floor of 0.01 for cos theta keeps e^(B / cos theta) in range at the horizon.
    double byHeight[skyTableRows][3], bySun[skyTableColumns][3];
    for (int r = 0; r < skyTableRows; r++) {
        const double root = double(r) / (skyTableRows - 1);
        const double cosTheta = std::max(root * root, 0.01);
        for (int c = 0; c < 3; c++)
            byHeight[r][c] = 1 + double(s.perez[0][c]) * std::exp(double(s.perez[1][c]) / cosTheta);
    }
    for (int k = 0; k < skyTableColumns; k++) {
        const double h = double(k) / (skyTableColumns - 1);
        const double cosGamma = 1 - 2 * h * h, gamma = std::acos(cosGamma);
        for (int c = 0; c < 3; c++)
            bySun[k][c] = 1 + double(s.perez[2][c]) * std::exp(double(s.perez[3][c]) * gamma) +
                          double(s.perez[4][c]) * cosGamma * cosGamma;
    }
    double linearSky[skyTableRows][skyTableColumns][3];
    for (int r = 0; r < skyTableRows; r++) {
        const double root = double(r) / (skyTableRows - 1);
        const double v = 1 - root * root;
        for (int k = 0; k < skyTableColumns; k++) {
            const double h = double(k) / (skyTableColumns - 1);
            const double cosGamma = 1 - 2 * h * h;
            double rgb[3];
            xyYToRgb(double(s.zenithScale[0]) * byHeight[r][0] * bySun[k][0],
                     double(s.zenithScale[1]) * byHeight[r][1] * bySun[k][1],
                     double(s.zenithScale[2]) * byHeight[r][2] * bySun[k][2], rgb);
            const double toward = v * v * v * (0.5 + 0.5 * cosGamma);
            uint8_t* texel = s.skyTable[r][k];
            for (int c = 0; c < 3; c++) {
                const double linear =
                    std::max(rgb[c], 0.0) * (1 + (double(s.horizonTint[c]) - 1) * toward) +
                    s.nightSky[c];
                linearSky[r][k][c] = linear;
                texel[c] = uint8_t(std::lround(std::sqrt(linear / (1 + linear)) * 255));
            }
            texel[3] = 255;
        }
    }
    // Some of the sunlight the clouds hold back comes down as the cover's own light.
    const double held =
        (1 - passed) * (0.2126 * clearSun[0] + 0.7152 * clearSun[1] + 0.0722 * clearSun[2]);
    const double cover = setSkyLight(s, linearSky, sun, 0.3 * held * std::max(sun.y, 0.0));
    // A closing cover's underside is the cover's own light, as the tone curve shows it.
    const double underside = 0.7 * std::sqrt(cover / (1 + cover));
    for (int c = 0; c < 3; c++)
        s.cloud[c] = float(s.cloud[c] + (underside - s.cloud[c]) * double(s.overcast));
    return s;
}

void describeLight(char* text, unsigned size, const DaylightSettings& settings, double hour) {
    if (!settings.on) {
        std::snprintf(text, size, "designed");
        return;
    }
    const SkyDirection sun = settings.fixedSun ? sunFromAngles(settings.elevation, settings.azimuth)
                                               : sunOnDayPath(hour);
    const double elevation = std::asin(std::clamp(sun.y, -1.0, 1.0)) / degree;
    char when[64];
    if (settings.fixedSun)
        std::snprintf(when, sizeof when, "sun at %.4g, %.4g", settings.elevation, settings.azimuth);
    else if (settings.dayLengthMin > 0)
        std::snprintf(when, sizeof when, "%.2f h, a day in %g min", hour, settings.dayLengthMin);
    else
        std::snprintf(when, sizeof when, "%.2f h", hour);
    std::snprintf(text, size, "daylight (%s; sun elevation %.1f; haze %g; clouds %g)", when,
                  elevation, settings.haze, settings.clouds);
}
