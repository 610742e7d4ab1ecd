// kelvar-pack on small source folders: what a good folder packs to, and how
// each kind of bad input is refused (message with file:line, non-zero exit,
// nothing written).
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the real packer as a child process on a small folder written for each test, then inspects
// its exit status, its captured stderr and the files it left. The fixture gives a test its own
// root folder holding "src" and, once the packer has made it, "out". A test calls Write for the
// sources, then Pack, then reads results through Output and Leftovers. PackRun carries one run's
// exit code and error text back to the test.
struct PackRun {
    int status = -1;
    std::string errors;
};

class PackTest : public ::testing::Test {
protected:
    // The process id and test name keep test processes running side by side out of each other's
    // folder, and the first removal clears what an aborted run may have left. "out" is
    // deliberately not created, because its absence is what the refusal test checks.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("kelvar-pack-test-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "src");
    }
    void TearDown() override { fs::remove_all(root_); }

    void Write(const std::string& name, const std::string& content) {
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before Pack starts. Binary mode keeps "\r\n" as written, and a second Write to the same
        // name replaces the file.
        std::ofstream(root_ / "src" / name, std::ios::binary) << content;
    }

    PackRun Pack() {
        const fs::path err = root_ / "stderr.txt";
        // Each path is quoted for the shell, so a temp folder with spaces still works.
        const std::string cmd = std::string("\"") + KELVAR_PACK_EXE + "\" \"" + (root_ / "src").string() +
                                "\" \"" + (root_ / "out").string() + "\" >/dev/null 2>\"" + err.string() +
                                "\"";
        PackRun r;
        const int raw = std::system(cmd.c_str());
        // WEXITSTATUS means something only after a normal exit. A run killed by a signal gives -1,
        // which no exit code from 0 to 255 can equal.
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(err);
        std::stringstream ss;
        ss << in.rdbuf();
        r.errors = ss.str();
        return r;
    }

    // A file that cannot be opened comes back as an empty vector, so callers check the size before
    // they index into it.
    std::vector<uint8_t> Output(const std::string& name) {
        std::ifstream in(root_ / "out" / name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Only "src", "out" and the captured stderr may be in the test folder.
    std::vector<std::string> Leftovers() {
        std::vector<std::string> extra;
        // Looks only at direct children of root_, which is where a working folder placed beside
        // "out" would show up.
        for (const auto& e : fs::directory_iterator(root_)) {
            const std::string n = e.path().filename().string();
            if (n != "src" && n != "out" && n != "stderr.txt") extra.push_back(n);
        }
        return extra;
    }

    fs::path root_;
};

const char* const kGoodIndex =
    "book \xD7\xA1\xD7\xA4\xD7\xA8\npart \xD7\xA9\xD7\xA2\xD7\xA8\nchapter 1 \xD7\x90\xD7\x91\xD7\x92\n";

TEST_F(PackTest, PacksAGoodFolder) {
    // heading "אב", a labelled paragraph "א' בּ" and a commentary with an empty record.
    Write("a.txt",
          "# two articles\n@article 1\nheading \xD7\x90\xD7\x91\r\npara \xD7\x90' \xD7\x91\xD6\xBC\n"
          "@article 2\nheading \xD7\x90\nlemma \xD7\x91\ncomm \xD7\x92\nempty\nrule 200\n"
          "record 0x21 7 \xD7\x90\xD7\x91\n");
    Write("index.txt", kGoodIndex);
    const PackRun r = Pack();
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(Leftovers().empty());

    const std::vector<uint8_t> a1 = Output("1001.bin");
    ASSERT_GE(a1.size(), 14u);
    // Header fields are 16-bit with the high byte first: 0x03 0xE9 reads as 1001.
    const auto be = [](const std::vector<uint8_t>& b, size_t at) { return unsigned(b[at] << 8 | b[at + 1]); };
    // The first field counts the bytes after the first six. The packed size at offset 6 leaves out
    // the 10 header bytes and 4 trailer bytes, hence the 14 below.
    EXPECT_EQ(be(a1, 0), a1.size() - 6);
    EXPECT_EQ(be(a1, 2), 1u);
    EXPECT_EQ(be(a1, 4), 1u);
    EXPECT_EQ(be(a1, 6) + 14, a1.size());
    // Each record is a flags byte, a second byte, the codes in reversed order and a 0; three zero
    // bytes close the article. Bet with dagesh has become the single code 0x45, and the "\r" that
    // ended the heading line left no code behind.
    const std::vector<uint8_t> text1 = {0xD1, 0,    0x62, 0x61, 0, 0xB1, 0x40, 0x45,
                                        0x20, 0x27, 0x61, 0,    0, 0,    0};
    EXPECT_EQ(be(a1, 8), text1.size());
    EXPECT_EQ(std::vector<uint8_t>(a1.end() - 4, a1.end()), std::vector<uint8_t>(4, 0));

    const std::vector<uint8_t> ix = Output("32767.bin");
    ASSERT_GE(ix.size(), 14u);
    EXPECT_EQ(be(ix, 2), 1u);
    EXPECT_EQ(be(ix, 4), 255u);
    // Three entries of 4 header bytes, 3 codes and a 0, then the terminator.
    EXPECT_EQ(be(ix, 8), 3 * (5 + 3) + 5u);

    std::ifstream rc(root_ / "out" / "corpus.rc");
    std::stringstream ss;
    ss << rc.rdbuf();
    // The resource script must name its files by absolute path with forward slashes, so the
    // expected path is normalised the same way before the search.
    const std::string absOut = fs::absolute(root_ / "out").lexically_normal().generic_string();
    EXPECT_NE(ss.str().find("1001 RCDATA \"" + absOut + "/1001.bin\""), std::string::npos) << ss.str();
    EXPECT_NE(ss.str().find("1002 RCDATA"), std::string::npos);
    EXPECT_NE(ss.str().find("32767 RCDATA \"" + absOut + "/32767.bin\""), std::string::npos);
    // Only articles present in the source are listed: 1001 and 1002 are there, and nothing is made
    // up for article 3.
    EXPECT_EQ(ss.str().find("1003 RCDATA"), std::string::npos);
}

TEST_F(PackTest, RefusesBadInputWithoutWritingAnything) {
    const std::string okArticle = "@article 1\nheading \xD7\x90\xD7\x91\n";
    std::string huge = "@article 1\nheading \xD7\x90\n@article 3\npara ";
    for (int i = 0; i < 70000; ++i) huge += "\xD7\x90";
    huge += "\n";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        std::string where;  // expected "file:line" in the message
    } cases[] = {
        {"unknown character",
         {{"a.txt", okArticle + "para \xD7\x90 A\n"}, {"index.txt", kGoodIndex}},
         "a.txt:3:"},
        {"invalid UTF-8", {{"a.txt", okArticle + "comm \xD7\n"}, {"index.txt", kGoodIndex}}, "a.txt:3:"},
        {"article number too large",
         {{"a.txt", okArticle + "@article 1051\n"}, {"index.txt", kGoodIndex}},
         "a.txt:3:"},
        {"article number zero", {{"a.txt", "\n@article 0\n"}, {"index.txt", kGoodIndex}}, "a.txt:2:"},
        {"article repeated",
         {{"a.txt", okArticle}, {"b.txt", "# again\n" + okArticle}, {"index.txt", kGoodIndex}},
         "b.txt:2:"},
        {"article past 65,535 bytes", {{"a.txt", huge}, {"index.txt", kGoodIndex}}, "a.txt:3:"},
        {"index names a missing article",
         {{"a.txt", okArticle},
          {"index.txt", std::string(kGoodIndex) + "chapter 5 \xD7\x90\xD7\x91\xD7\x92\n"}},
         "index.txt:4:"},
        {"index names an even article",
         {{"a.txt", okArticle},
          {"index.txt", std::string(kGoodIndex) + "chapter 2 \xD7\x90\xD7\x91\xD7\x92\n"}},
         "index.txt:4:"},
        {"unknown record kind",
         {{"a.txt", okArticle + "title \xD7\x90\n"}, {"index.txt", kGoodIndex}},
         "a.txt:3:"},
        {"record before an article",
         {{"a.txt", "heading \xD7\x90\n"}, {"index.txt", kGoodIndex}},
         "a.txt:1:"},
        {"rule out of range", {{"a.txt", okArticle + "rule 256\n"}, {"index.txt", kGoodIndex}}, "a.txt:3:"},
        {"malformed index line",
         {{"a.txt", okArticle}, {"index.txt", "book \xD7\x90\nsection \xD7\x90\n"}},
         "index.txt:2:"},
        {"missing index", {{"a.txt", okArticle}}, "index.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from an empty folder keeps a file such as b.txt from leaking into the next
        // case.
        fs::remove_all(root_ / "src");
        fs::create_directories(root_ / "src");
        for (const auto& f : c.files) Write(f.first, f.second);
        const PackRun r = Pack();
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.errors.find(c.where), std::string::npos) << r.errors;
        EXPECT_FALSE(fs::exists(root_ / "out"));
        EXPECT_TRUE(Leftovers().empty());
    }
}

TEST_F(PackTest, FailedRunLeavesThePreviousOutput) {
    Write("a.txt", "@article 1\nheading \xD7\x90\xD7\x91\n");
    Write("index.txt", kGoodIndex);
    ASSERT_EQ(Pack().status, 0);
    const std::vector<uint8_t> before = Output("1001.bin");
    Write("a.txt", "@article 1\nheading \xD7\x90\xD7\x91\n@article 1\n");
    const PackRun r = Pack();
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.errors.find("a.txt:3:"), std::string::npos) << r.errors;
    // The bytes must match the snapshot taken before the failure, which shows that the old files
    // were not rewritten or cut short.
    EXPECT_EQ(Output("1001.bin"), before);
    EXPECT_TRUE(fs::exists(root_ / "out" / "corpus.rc"));
    EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
