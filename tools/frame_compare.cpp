// frame_compare.cpp: two PNG frames side by side: the largest difference on any channel, the
// share of channels that are identical, and the mean difference; then per channel the mean and
// the 99th percentile (with --channels). scripts/compare.sh uses it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

int main(int argc, char** argv) {
    const bool perChannel = argc == 4 && std::strcmp(argv[3], "--channels") == 0;
    if (argc != 3 && !perChannel) {
        std::fprintf(stderr, "usage: frame_compare A.png B.png [--channels]\n");
        return 2;
    }
    int wa, ha, wb, hb, channels;
    unsigned char* a = stbi_load(argv[1], &wa, &ha, &channels, 3);
    unsigned char* b = stbi_load(argv[2], &wb, &hb, &channels, 3);
    if (!a || !b) {
        std::fprintf(stderr, "frame_compare: cannot read %s\n", a ? argv[2] : argv[1]);
        return 1;
    }
    if (wa != wb || ha != hb) {
        std::printf("sizes differ: %dx%d and %dx%d\n", wa, ha, wb, hb);
        return 1;
    }
    const long count = long(wa) * ha * 3;
    long identical = 0, sum = 0;
    int largest = 0;
    for (long i = 0; i < count; i++) {
        const int d = std::abs(int(a[i]) - int(b[i]));
        identical += d == 0;
        sum += d;
        if (d > largest) largest = d;
    }
    std::printf("largest %d/255, identical %.3f %%, mean %.4f/255\n", largest,
                100.0 * double(identical) / double(count), double(sum) / double(count));
    // Per channel: the mean and the 99th percentile of the differences, from their histogram.
    const char* names[3] = {"red", "green", "blue"};
    for (int c = 0; c < 3 && perChannel; c++) {
        long histogram[256] = {};
        long channelSum = 0;
        for (long i = c; i < count; i += 3) {
            const int d = std::abs(int(a[i]) - int(b[i]));
            histogram[d]++;
            channelSum += d;
        }
        const long pixels = count / 3;
        long below = 0;
        int p99 = 0;
        while (p99 < 255 && (below += histogram[p99]) * 100 < pixels * 99) p99++;
        std::printf("%s: mean %.4f/255, 99th percentile %d/255\n", names[c],
                    double(channelSum) / double(pixels), p99);
    }
    stbi_image_free(a);
    stbi_image_free(b);
    return 0;
}
