// PNG decoding over the fixture set of tools/make_png_fixtures.py: every colour type and bit
// depth, transparency, interlacing, the size limit and broken files.

#include "pixmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(GD_FIXTURE_DIR) / "png";

// What the manifest says about one PNG. For a file that must be turned down, size and hash keep
// their zero defaults and nothing compares them.
struct Fixture {
    std::string name;
    bool decodes = false;
    int width = 0, height = 0;
    std::uint64_t hash = 0;
    std::vector<unsigned char> rgba; // empty for big images: the hash alone is kept
};

// A manifest line holds name, width, height, hash and pixel bytes, split at white space. A width
// of "-" marks a file that must not decode. If the manifest can't be opened the list comes back
// empty, which the caller's count check catches.
std::vector<Fixture> ReadManifest() {
    std::vector<Fixture> fixtures;
    std::ifstream in(kFixtures / "expected.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Fixture f;
        std::string w, h, hash, hex;
        fields >> f.name >> w >> h >> hash >> hex;
        f.decodes = w != "-";
        if (f.decodes) {
            f.width = std::stoi(w);
            f.height = std::stoi(h);
            f.hash = std::stoull(hash, nullptr, 16);
            // Two hex digits make one byte, so "ff0080" gives 255, 0, 128. Writing the bound as i
            // + 1 < size, not i < size - 1, keeps an empty field from wrapping the unsigned size
            // round.
            for (size_t i = 0; i + 1 < hex.size(); i += 2)
                f.rgba.push_back((unsigned char)std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        fixtures.push_back(f);
    }
    return fixtures;
}

// 64-bit FNV-1a, which has to agree with the manifest's hashes: the xor comes before the
// multiplication, and the product wraps at 64 bits, as unsigned arithmetic allows.
std::uint64_t Fnv1a64(const std::vector<unsigned char>& data) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char b : data)
        h = (h ^ b) * 0x100000001B3ull;
    return h;
}

// An unopened file gives an empty vector rather than an error, so callers check existence or size
// where it matters.
std::vector<unsigned char> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Pixmap = std::unique_ptr<TPixmap>;

// The ASSERTs in here leave only this helper, so the calling test goes on with its next fixture;
// the trace names the file and the way it was loaded.
void ExpectPixels(const Fixture& f, const TPixmap* pixmap, const char* how) {
    SCOPED_TRACE(std::string(how) + " " + f.name);
    if (!f.decodes) {
        EXPECT_EQ(pixmap, nullptr);
        return;
    }
    ASSERT_NE(pixmap, nullptr);
    EXPECT_EQ(pixmap->width, f.width);
    EXPECT_EQ(pixmap->height, f.height);
    // Four bytes a pixel with no padding between rows. A wrong size ends the check here, before
    // the loop indexes the pixels.
    ASSERT_EQ(pixmap->pixels.size(), size_t(f.width) * size_t(f.height) * 4);
    if (!f.rgba.empty()) {
        for (size_t i = 0; i < f.rgba.size(); ++i) {
            if (pixmap->pixels[i] != f.rgba[i]) {
                // Turns the byte index into a place: at width 8, byte 70 is in pixel 17, so column
                // 1, row 2, channel 2. The first difference ends the check, so a wrong image gives
                // one message, not thousands.
                ADD_FAILURE() << "pixel " << i / 4 % size_t(f.width) << ","
                              << i / 4 / size_t(f.width) << " channel " << i % 4 << ": "
                              << int(pixmap->pixels[i]) << ", expected " << int(f.rgba[i]);
                return;
            }
        }
    }
    // For big images, whose bytes the manifest leaves out, this is the only check of the pixels.
    EXPECT_EQ(Fnv1a64(pixmap->pixels), f.hash);
    EXPECT_EQ(pixmap->glName, 0u);
}

TEST(Pixmap, EveryFixtureDecodesToItsPixelsOrIsTurnedDown) {
    std::vector<Fixture> fixtures = ReadManifest();
    // Without this, a missing or cut-off manifest would leave the loop little or nothing to check
    // and the test would pass.
    ASSERT_GT(fixtures.size(), 50u);
    for (const Fixture& f : fixtures) {
        fs::path path = kFixtures / f.name;
        ASSERT_TRUE(fs::exists(path)) << path;
        Pixmap fromFile(LoadPixmap(path.c_str()));
        ExpectPixels(f, fromFile.get(), "file");
        std::vector<unsigned char> bytes = ReadBytes(path);
        Pixmap fromMemory(LoadPixmapFromMemory(bytes.data(), bytes.size()));
        ExpectPixels(f, fromMemory.get(), "memory");
    }
}

// Cut anywhere, a file gives no picture until the image data is complete, and never crashes.
TEST(Pixmap, EveryPrefixOfAnImageIsSafe) {
    for (const char* name : {"rgba-16-interlaced.png", "palette-2-trns.png", "gray-1.png"}) {
        std::vector<unsigned char> bytes = ReadBytes(kFixtures / name);
        ASSERT_GT(bytes.size(), 60u);
        // The full size stands for "none found yet". The first shorter length that decodes
        // replaces it, and from there on every longer prefix must decode too; if none does, only
        // the whole file may.
        size_t firstComplete = bytes.size();
        for (size_t n = 0; n <= bytes.size(); ++n) {
            Pixmap pixmap(LoadPixmapFromMemory(bytes.data(), n));
            if (pixmap && firstComplete == bytes.size()) firstComplete = n;
            EXPECT_EQ(pixmap != nullptr, n >= firstComplete) << name << " cut at " << n;
        }
        // Only the closing IEND chunk (12 bytes) may be missing.
        EXPECT_GE(firstComplete, bytes.size() - 12) << name;
    }
}

TEST(Pixmap, WhatIsNotAReadableFileGivesNoPixmap) {
    EXPECT_EQ(LoadPixmap((kFixtures / "no-such-file.png").c_str()), nullptr);
    EXPECT_EQ(LoadPixmap(kFixtures.c_str()), nullptr); // a directory
    EXPECT_EQ(LoadPixmap("/dev/zero"), nullptr);       // endless, not a regular file
    EXPECT_EQ(LoadPixmapFromMemory(nullptr, 100), nullptr);
    // A real address with length zero, so the length alone has to turn it down.
    unsigned char one = 0x89;
    EXPECT_EQ(LoadPixmapFromMemory(&one, 0), nullptr);
}

// Runs body in a child process and returns its exit status (or 128 + signal).
template <typename Body> int InChild(Body body) {
    // Body works on a copy of the process, so a failed expectation inside it would not reach the
    // parent; it reports by its return value, of which the exit status keeps eight bits. A crash
    // shows as well: signal 11 gives 139.
    pid_t pid = fork();
    // _exit skips the exit handlers and the flushing of output buffers copied from the parent,
    // which would otherwise print twice.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Pixmap, AFileWithoutReadPermissionGivesNoPixmap) {
    fs::path dir = fs::temp_directory_path() / ("gd-pixmap-" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "logo.png";
    fs::copy_file(kFixtures / "rgba-8.png", file, fs::copy_options::overwrite_existing);
    fs::permissions(file, fs::perms::none);
    // The directory is opened to everyone so that the user the child changes to can reach the
    // file, and the file's own mode is what stops the read.
    fs::permissions(dir, fs::perms::all);
    // Root reads everything; the check runs as an ordinary user then.
    int status = InChild([&] {
        // The group goes first, because a process that has given up root may no longer change it.
        // Status 2 means the change of user failed, 1 that a pixmap came back.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 2;
        TPixmap* pixmap = LoadPixmap(file.c_str());
        return pixmap ? 1 : 0;
    });
    fs::remove_all(dir);
    EXPECT_EQ(status, 0);
}

// A file that declares 8192 x 8192 pixels, or a 2 GB chunk, and carries a few bytes is turned
// down before that much memory is set aside.
TEST(Pixmap, AHugeDeclaredSizeWithLittleDataAllocatesLittle) {
    for (const char* name : {"huge-declared.png", "huge-declared-gray1.png", "huge-chunk.png"}) {
        std::vector<unsigned char> bytes = ReadBytes(kFixtures / name);
        // Peak memory never falls within a process, so each file gets a child of its own;
        // otherwise one file's peak could hide the growth of the next.
        int status = InChild([&] {
            rusage before, after;
            getrusage(RUSAGE_SELF, &before);
            TPixmap* pixmap = LoadPixmapFromMemory(bytes.data(), bytes.size());
            getrusage(RUSAGE_SELF, &after);
            if (pixmap) return 1;
            // At four bytes a pixel, 8192 x 8192 would take 256 MB, far over this limit. The
            // figure counts resident pages, so memory reserved but not touched does not show.
            return after.ru_maxrss - before.ru_maxrss < 32 * 1024 ? 0 : 3; // kilobytes
        });
        EXPECT_EQ(status, 0) << name << (status == 3 ? ": grew by 32 MB or more" : "");
    }
}

} // namespace
