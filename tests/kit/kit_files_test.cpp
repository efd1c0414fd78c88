// What the kit reads: only a regular file, or a link to one. Anything else
// at a picture's or a sound's path loads as a missing file, at once: a named
// pipe with no writer must not hold a load (and with it the program) for
// ever.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <vector>

#include "tests/input/pipe_guard.h"
#include "tests/kit/kit_test_support.h"

namespace {

using KitFiles = KitRunning;

// A folder of its own for each test, removed afterwards.
class KitFilesInFolder : public KitFiles {
protected:
    void SetUp() override {
        KitFiles::SetUp();
        dir_ = ScratchPath("files-XXXXXX");
        ASSERT_NE(mkdtemp(&dir_[0]), nullptr);
    }
    void TearDown() override {
        std::string command = "rm -rf '" + dir_ + "'";
        (void)system(command.c_str());
        KitFiles::TearDown();
    }
    std::string At(const char* name) const { return dir_ + "/" + name; }
    std::string dir_;
};

void WriteText(const std::string& path, const char* text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs(text, f);
    fclose(f);
}

std::string ReadAll(FILE* f) {
    std::string text;
    for (int c = getc(f); c != EOF; c = getc(f)) text += static_cast<char>(c);
    return text;
}

TEST_F(KitFilesInFolder, OpensARegularFileOrALinkToOne) {
    WriteText(At("file"), "content");
    ASSERT_EQ(symlink("file", At("link").c_str()), 0);
    for (const char* name : {"file", "link"}) {
        FILE* f = OpenRegularFile(At(name).c_str());
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(ReadAll(f), "content") << name;
        fclose(f);
    }
}

TEST_F(KitFilesInFolder, AnythingButARegularFileLoadsAsMissingAtOnce) {
    const std::string pipe = At("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    ASSERT_EQ(symlink(pipe.c_str(), At("link-to-pipe").c_str()), 0);
    ASSERT_EQ(mkdir(At("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/zero", At("link-to-device").c_str()), 0);
    const char* const names[] = {"pipe", "link-to-pipe", "folder", "link-to-device", "missing"};

    struct Reader {
        const char* name;
        bool (*readsAsMissing)(const char* path);
    } const readers[] = {
        {"OpenRegularFile",
         [](const char* path) {
             FILE* f = OpenRegularFile(path);
             if (f) fclose(f);
             return f == nullptr;
         }},
        {"LoadImage", [](const char* path) { return LoadImage(path) == -1; }},
        {"LoadImageTiles",
         [](const char* path) {
             int tiles[2] = {99, 99};
             return LoadImageTiles(path, 2, 2, 1, 1, 1, 0, 0, tiles) == -1 && tiles[0] == -1 && tiles[1] == -1;
         }},
        {"LoadSound", [](const char* path) { return LoadSound(path, 3, -1) == -1; }},
    };
    inputtest::PipeGuard guard({pipe}, std::chrono::seconds(10));
    for (const Reader& reader : readers) {
        for (const char* name : names) {
            EXPECT_TRUE(reader.readsAsMissing(At(name).c_str())) << reader.name << " of " << name;
        }
    }
    EXPECT_FALSE(guard.Finish()) << "a load waited on the named pipe";
}

}  // namespace
