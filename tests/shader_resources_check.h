// shader_resources_check.h: the check every backend's resource lookup must pass: the five
// shader texts, as the build assembled them, come back byte for byte by type "H" and id, and
// nothing else answers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"

inline void expectShaderTextsEmbedded() {
    const struct {
        int id;
        const char* file;
    } shaders[] = {{101, "terrain.frag"},
                   {102, "terrain.vert"},
                   {103, "shading.vert"},
                   {104, "shading.frag"},
                   {105, "scale.frag"}};
    for (const auto& shader : shaders) {
        std::ifstream in(std::string(CRAGFIELD_SHADER_DIR "/") + shader.file, std::ios::binary);
        std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(file.empty()) << shader.file;
        ResourceBytes resource = findResource("H", shader.id);
        ASSERT_NE(resource.bytes, nullptr) << shader.file;
        // Compared by size and first difference: a dump of two whole texts says less.
        std::string embedded(reinterpret_cast<const char*>(resource.bytes), resource.size);
        EXPECT_EQ(embedded.size(), file.size()) << shader.file;
        auto mismatch = std::mismatch(embedded.begin(), embedded.end(), file.begin(), file.end());
        EXPECT_TRUE(mismatch.first == embedded.end() && mismatch.second == file.end())
            << shader.file << " differs from byte " << (mismatch.first - embedded.begin())
            << " on (rebuild after editing a shader)";
        // The loader drops the last byte, so it must be one the compiler can lose.
        EXPECT_EQ(file.back(), '\n') << shader.file;
    }
    EXPECT_EQ(findResource("H", 106).bytes, nullptr);
    EXPECT_EQ(findResource("SHADER", 101).bytes, nullptr) << "the type name is part of the key";
}
