#version 120
// A deliberate mistake: the failure path of the shader loader.
void main()
{
    gl_FragColor = vec4(undeclaredColour, 1.0);
}
