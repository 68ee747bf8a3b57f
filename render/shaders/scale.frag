// scale.frag: the shaded image, drawn at another size than the window's, filtered to the
// window: bilinear where it is enlarged, the area average where it is reduced (AREA).
#version 120

uniform sampler2D image;
uniform vec2 sourceSize;  // the drawn pixels, in the texture's lower left corner
uniform vec2 textureSize; // the texture's allocated pixels
uniform vec2 ratio;       // source pixels per window pixel, along x and y
#ifdef AREA
uniform float taps; // source pixels a window pixel touches along one side, at most 6
#endif

void main() {
#ifdef AREA
    // The window pixel covers [lo, hi) of the source; each source pixel counts by the share of
    // it that lies inside, so whole S x S blocks give their plain mean.
    vec2 lo = (gl_FragCoord.xy - 0.5) * ratio;
    vec2 hi = min(lo + ratio, sourceSize);
    vec2 first = floor(lo);
    vec4 sum = vec4(0.0);
    for (int j = 0; j < 6; j++) {
        if (float(j) >= taps) break;
        float y = first.y + float(j);
        float wy = max(min(hi.y, y + 1.0) - max(lo.y, y), 0.0);
        for (int i = 0; i < 6; i++) {
            if (float(i) >= taps) break;
            float x = first.x + float(i);
            float wx = max(min(hi.x, x + 1.0) - max(lo.x, x), 0.0);
            sum += (wx * wy) * texture2D(image, (vec2(x, y) + 0.5) / textureSize);
        }
    }
    gl_FragColor = sum / ((hi.x - lo.x) * (hi.y - lo.y));
#elif defined(CLAMPED)
    // Pixel centres on pixel centres; the edge texels hold where the drawn part ends, since
    // the texels beyond it are stale when the scale has moved down.
    vec2 p = clamp(gl_FragCoord.xy * ratio, vec2(0.5), sourceSize - 0.5);
    gl_FragColor = texture2D(image, p / textureSize);
#else
    // The drawn part fills the texture: its own edge clamps. A shader that only samples its
    // interpolated coordinate takes llvmpipe's fast path for plain texturing.
    gl_FragColor = texture2D(image, gl_TexCoord[0].st);
#endif
}
