// sky_model.h: the light of a day: where the sun stands (placed, at an hour, or moving through a
// day on the frames' clock) and what the sky and the sunlight look like for it. The sky is the
// analytic daylight model of Preetham, Shirley and Smits (1999): a Perez distribution of
// luminance and chromaticity whose coefficients follow the turbidity. This file computes the
// per-frame part (coefficients, zenith values, exposure, light colours, the sky's table) on the
// CPU; the shading pass's daylight variant reads the table and adds the discs and the stars.
// Pure: no GL.
#pragma once

#include <cstdint>

#include "terrain/shader_constants.h"

// The sun's direction without any light options, normalize(0.3, 0.3, -0.3), as an elevation
// and an azimuth: asin(1 / sqrt(3)) above the horizon, halfway from -z to +x.
constexpr double designedSunElevation = 35.264389682754654;
constexpr double designedSunAzimuth = 315;
constexpr double minSunElevation = -20, maxSunElevation = 90;
// The designed fog is haze 0.5 exactly, the designed cloud cover clouds 0.5 exactly.
constexpr double designedHaze = 0.5, designedClouds = 0.5;
constexpr double maxDayLengthMinutes = 1.0e6;

// The named times of day, as hours on the day's path.
struct NamedTime {
    const char* name;
    double hour;
};
constexpr NamedTime namedTimes[] = {{"dawn", 6.2},     {"morning", 9},  {"noon", 12},
                                    {"afternoon", 15}, {"dusk", 18.05}, {"night", 22}};

// What a run's light is. Off: the designed light and the designed shading programs.
struct DaylightSettings {
    bool on = false;
    bool fixedSun = false; // --sun: the sun stands at elevation and azimuth
    double elevation = designedSunElevation, azimuth = designedSunAzimuth; // degrees
    double hour = 12;        // otherwise on the day's path, 0 to 24
    double dayLengthMin = 0; // the path is run in this many minutes of the frames' clock; 0: stands
    double haze = designedHaze;
    double clouds = designedClouds;
};

struct SkyDirection {
    double x = 0, y = 0, z = 0;
};

// The azimuth is the camera's bearing: a camera at yaw A looks towards a sun at azimuth A. 0
// looks along -z, and both grow towards -x (counter-clockwise seen from above); elevation is
// above the horizon.
SkyDirection sunFromAngles(double elevationDeg, double azimuthDeg);

// The day's path: the sun rises at azimuth 270 (+x) at 6, stands 55 degrees high at azimuth
// 180 (+z) at 12, sets at azimuth 90 (-x) at 18 and is 55 degrees below the horizon at 0.
SkyDirection sunOnDayPath(double hour);

// The hour a frame shows: the settings' hour, moved on by the frames' clock since the run's
// start when the day has a length; in [0, 24).
double dayHourAt(const DaylightSettings& settings, uint32_t ticks, uint32_t startTicks);

// Where the sun is in a frame.
SkyDirection sunAt(const DaylightSettings& settings, uint32_t ticks, uint32_t startTicks);

// The shading pass's daylight uniforms for one sun, one haze and one cover. Colours are in
// the picture's units except where said; directions are unit vectors.
struct SkyState {
    float sun[3];                  // towards the sun
    float moon[3];                 // towards the moon: opposite the sun, a full moon
    float perez[5][3];             // A to E, each for (Y, x, y)
    float zenithScale[3];          // (Y, x, y) at the zenith over the distribution there; Y exposed
    float nightSky[3];             // linear, exposed: the sky's own glow, added everywhere above
    float sunDisc[3], moonDisc[3]; // linear, exposed: the discs' radiance
    float starLevel;               // linear: a star's brightness, 0 by day
    float sunLight[3];             // the direct sunlight on a surface facing it
    float moonLight[3];
    float ambient[3]; // the sky's light on the snow, the deep water and the clouds
    // The sky's light on a surface facing n, the picture's units before the material: the
    // whole sky (and the ground below the horizon) seen through the cosine of each direction,
    // to its first order in n: skyLightMean + n.x skyLightAxes[0] + n.y [1] + n.z [2].
    float skyLightMean[3];
    float skyLightAxes[3][3];
    float horizonTint[3]; // the sky near a low sun is multiplied by this at the horizon
    float cloud[3];       // a cloud's colour
    float cloudCover[2];  // added to the cover threshold, and the density's gain
    float overcast;       // 0 at the designed cover and below, 1 at a cover of 1
    float fogDensity;     // the designed height fog's density times this
    // The sky without discs and stars, tone-mapped, in the picture's 8 bits a channel: entry
    // [r][c] looks sqrt(rd.y) = r / (skyTableRows - 1) up and sin(gamma / 2) = c /
    // (skyTableColumns - 1) away from the sun; row 0 is the horizon and everything below it.
    // The fourth channel is 255: a texture's texel.
    uint8_t skyTable[skyTableRows][skyTableColumns][4];
};

SkyState skyStateFor(SkyDirection sun, double haze, double clouds);

// One line naming the light for reports and the redraw text: "designed" when off.
// hour is the frame's hour (ignored for a fixed sun).
void describeLight(char* text, unsigned size, const DaylightSettings& settings, double hour);
