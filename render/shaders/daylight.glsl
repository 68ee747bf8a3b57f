// daylight.glsl: the light of a chosen hour, for the shading pass's daylight variant. The CPU
// sets these uniforms each frame and fills the sky's table from its sky model
// (render/sky_model.cpp): each frame while the day runs, once while the sun stands still;
// here is only the per-pixel part: the table read between its entries, the discs of the sun
// and the moon, and a few stars.

uniform vec3 light; // towards the sun
uniform vec3 moonDirection;
// The sky without discs and stars, tone-mapped, by sqrt(max(rd.y, 0)) and sin(gamma / 2): the
// Perez distribution, its colours and the tone curve, once an entry on the CPU instead of once
// a pixel.
uniform sampler2D skyTable;
uniform vec3 sunDisc, moonDisc; // linear, before the tone curve
uniform float starLevel;
uniform vec3 sunLight, moonLight, ambientLight;
// The sky's light on a surface, to first order in its normal (the sky model's setSkyLight).
uniform vec3 skyLightMean, skyLightX, skyLightY, skyLightZ;
uniform vec3 cloudColour;
uniform vec2 cloudCover; // added to the threshold; the density's gain
uniform float fogDensity;

// Discs half a degree across or so: cos 0.45 and 0.3 degrees.
const float discOuter = 0.99996916;
const float discInner = 0.99998629;

// The table between its entries: root = sqrt(max(rd.y, 0)), cosGamma from the sun.
vec3 skyTableAt(float root, float cosGamma) {
    const vec2 size = vec2(float(skyTableColumns), float(skyTableRows));
    vec2 entry = vec2(sqrt(max(0.5 - 0.5 * cosGamma, 0.0)), root) * (size - 1.0);
    return texture2D(skyTable, (entry + 0.5) / size).rgb;
}

// The sky along rd without clouds, in the picture's colours. Directions below the horizon
// see the horizon's sky. Only the sky's own pixels show the discs and the stars, times lights
// (what the clouds let through): the fog and the water's reflection, computed for every
// terrain pixel, leave them out with lights 0.
vec3 daylightSky(vec3 rd, float lights) {
    float cosGamma = clamp(dot(rd, light), -1.0, 1.0);
    vec3 sky = skyTableAt(sqrt(max(rd.y, 0.0)), cosGamma);
    if (lights < 0.001) {
        return sky;
    }
    // Each light only while it is up: a uniform test, which every pixel passes or fails alike,
    // skips its work for the whole frame.
    vec3 glow = vec3(0.0);
    if (sunDisc.x > 0.0) {
        glow += sunDisc * smoothstep(discOuter, discInner, cosGamma);
    }
    if (moonDisc.x > 0.0) {
        glow += moonDisc * smoothstep(discOuter, discInner, dot(rd, moonDirection));
    }
    if (starLevel > 0.0 && rd.y > 0.0) {
        // One star in about 256 cells of the lattice, fixed to the sky's directions.
        vec4 cell = latticeCell(floor(rd.xz / (rd.y + 0.2) * 400.0));
        glow += starLevel * cell.y * step(0.998, cell.x);
    }
    // The lights add before the tone curve, x / (1 + x) then a gamma of 2: back through it
    // where one shines, which only a few pixels of a frame do.
    glow *= lights;
    if (glow.x + glow.y + glow.z > 0.0) {
        vec3 toned = min(sky * sky, 0.99999);
        vec3 x = toned / (1.0 - toned) + glow;
        sky = sqrt(x / (1.0 + x));
    }
    return sky;
}

// The sky without discs and stars along a direction at or below the horizon, cosGamma from
// the sun: the table's first row. The fog of most terrain pixels needs only this.
vec3 horizonSkyAt(float cosGamma) {
    return skyTableAt(0.0, cosGamma);
}

// The sky's light on a surface facing nor, before its material.
vec3 skyLightOn(vec3 nor) {
    return max(skyLightMean + nor.x * skyLightX + nor.y * skyLightY + nor.z * skyLightZ, 0.0);
}

// The deep water's own colour, in the light there is.
vec3 deepWaterColour() {
    return vec3(0.0, 0.05, 0.0) * (sunLight + moonLight + ambientLight);
}
