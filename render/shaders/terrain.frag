// terrain.frag: writes the world position of the visible terrain point into the position
// buffer; alpha 1 tells the shading pass that this pixel is terrain, not sky.
#version 120

varying vec4 worldCoord;

void main() {
    gl_FragData[0] = vec4(worldCoord.xyz, 1.0);
}
