// daylight.glsl: the light of a chosen hour, for the shading pass's daylight variant. The CPU
// sets these uniforms each frame from its sky model (render/sky_model.cpp); here is only the
// per-pixel part: the Perez distribution of the sky's luminance and chromaticity, its
// conversion to the picture's colours, the discs of the sun and the moon, and a few stars.

uniform vec3 light; // towards the sun
uniform vec3 moonDirection;
uniform vec3 zenithScale; // (Y, x, y) over the distribution at the zenith
// The Perez distribution's two factors, for (Y, x, y), sampled by the CPU each frame (see
// SkyState): by the height, at sqrt(cos theta) from 0.1 to 1; by the angle from the sun, at
// sin(gamma / 2) from 0 to 1.
uniform vec3 skyGradation[skyGradationSamples];
uniform vec3 skyCircumsolar[horizonSkySamples];
uniform vec3 nightSky, sunDisc, moonDisc;            // linear, before the tone curve
uniform vec3 horizonTint;                            // towards a low sun, at the horizon
uniform float starLevel;
uniform vec3 sunLight, moonLight, ambientLight;
uniform vec3 cloudColour;
uniform vec2 cloudCover; // added to the threshold; the density's gain
uniform float fogDensity;
uniform vec3 horizonSky[horizonSkySamples]; // at and below the horizon, by sin(gamma / 2)

// Discs half a degree across or so: cos 0.45 and 0.3 degrees.
const float discOuter = 0.99996916;
const float discInner = 0.99998629;

// The sky along rd without clouds, in the picture's colours. Directions below the horizon
// see the horizon's sky. Only the sky's own pixels show the discs and the stars (lights): the
// fog and the water's reflection, computed for every terrain pixel, leave them out.
vec3 daylightSky(vec3 rd, bool lights) {
    float cosGamma = clamp(dot(rd, light), -1.0, 1.0);
    // Each factor linearly between its two samples: no exp, no acos.
    float g = (sqrt(max(rd.y, 0.01)) - 0.1) / 0.9 * float(skyGradationSamples - 1);
    float gi = min(floor(g), float(skyGradationSamples - 2));
    int gk = int(gi);
    vec3 gradation = mix(skyGradation[gk], skyGradation[gk + 1], g - gi);
    float h = sqrt(max(0.5 - 0.5 * cosGamma, 0.0)) * float(horizonSkySamples - 1);
    float hi = min(floor(h), float(horizonSkySamples - 2));
    int hk = int(hi);
    vec3 circumsolar = mix(skyCircumsolar[hk], skyCircumsolar[hk + 1], h - hi);
    vec3 Yxy = zenithScale * gradation * circumsolar;
    float Y = Yxy.x;
    vec3 XYZ = vec3(Yxy.y / Yxy.z * Y, Y, (1.0 - Yxy.y - Yxy.z) / Yxy.z * Y);
    vec3 rgb = vec3(dot(vec3(3.2406, -1.5372, -0.4986), XYZ),
                    dot(vec3(-0.9689, 1.8758, 0.0415), XYZ),
                    dot(vec3(0.0557, -0.2040, 1.0570), XYZ));
    float v = 1.0 - max(rd.y, 0.0);
    rgb = max(rgb, 0.0) * mix(vec3(1.0), horizonTint, v * v * v * (0.5 + 0.5 * cosGamma));
    rgb += nightSky;
    // Each light only while it is up: a uniform test, which every pixel passes or fails alike,
    // skips its work for the whole frame.
    if (lights && sunDisc.x > 0.0) {
        rgb += sunDisc * smoothstep(discOuter, discInner, cosGamma);
    }
    if (lights && moonDisc.x > 0.0) {
        rgb += moonDisc * smoothstep(discOuter, discInner, dot(rd, moonDirection));
    }
    if (lights && starLevel > 0.0 && rd.y > 0.0) {
        // One star in about 256 cells of the lattice, fixed to the sky's directions.
        vec4 cell = latticeCell(floor(rd.xz / (rd.y + 0.2) * 400.0));
        rgb += starLevel * cell.y * step(0.998, cell.x);
    }
    // A tone curve that never clips, x / (1 + x), then a gamma of 2 for the display: a
    // division and a square root cost far less than an exp and a pow.
    return sqrt(rgb / (1.0 + rgb));
}

// The sky without discs and stars along a direction at or below the horizon, cosGamma from
// the sun: from the CPU's samples, linearly between them. The fog of most terrain pixels
// needs only this.
vec3 horizonSkyAt(float cosGamma) {
    float t = sqrt(max(0.5 - 0.5 * cosGamma, 0.0)) * float(horizonSkySamples - 1);
    float i = min(floor(t), float(horizonSkySamples - 2));
    int k = int(i);
    return mix(horizonSky[k], horizonSky[k + 1], t - i);
}

// The deep water's own colour, in the light there is.
vec3 deepWaterColour() {
    return vec3(0.0, 0.05, 0.0) * (sunLight + moonLight + ambientLight);
}
