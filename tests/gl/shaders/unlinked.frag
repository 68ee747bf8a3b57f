#version 120
// Compiles, but reads a varying that no vertex stage writes: the program cannot link.
varying vec4 missingVarying;

void main()
{
    gl_FragColor = missingVarying;
}
