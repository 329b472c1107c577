// A program that uses the installed library as any other project would:
// packs a 4 x 2 planar frame into semi-planar and checks the pairs.
#include <stdio.h>

#include <quillon.h>

int main() {
    unsigned char planar[12] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 20, 21};
    unsigned char packed[12] = {};
    ColorConvertParams src{};
    src.width = src.cropWidth = 4;
    src.height = src.cropHeight = 2;
    src.format = YUV420P;
    src.buffer = planar;
    ColorConvertParams dst = src;
    dst.format = SP;
    dst.buffer = packed;
    dst.planeAlignment = 1;
    const unsigned char want[12] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 20, 11, 21};
    if (convert(src, dst, nullptr) != 0) return 1;
    for (int i = 0; i < 12; ++i) {
        if (packed[i] != want[i]) return 1;
    }
    puts("consumer: converted through the installed libquillon");
    return 0;
}
