// shading.vert: passes the full-screen quad through; its texture coordinate lands on the
// centre of each pixel's own texel in the position buffer.
#version 120

void main() {
    gl_Position = gl_Vertex;
    gl_TexCoord[0] = gl_MultiTexCoord0;
}
