// What the command line loads: the window toolkit, the image library and the text libraries
// come with the work that needs them (run-time modules), and GnuTLS with the first hash or
// cipher qpdf asks for, so `vellumark stamp` with text the standard fonts can show, on an
// unencrypted file, loads none of them; shaped text and encrypted files still work.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "fixtures/pdf_fixtures.h"
#include "fixtures/temp_dir.h"
#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;

const char* const kDeferredLibraries[] = {"libharfbuzz", "libfontconfig", "libfreetype", "libfribidi",
                                          "libglib",     "libgtk",        "libwebkit",   "libvips",
                                          "libgnutls",   "libp11-kit",    "libqpdf"};

TEST(CliLibraries, TheExecutableStartsWithoutTheWindowImageOrTextLibraries) {
  // The dynamic linker lists every library the executable loads at start, as ldd does.
  std::string out;
  ASSERT_EQ(fixtures::run("LD_TRACE_LOADED_OBJECTS=1 " + fixtures::quote(VM_VELLUMARK_EXE), &out), 0) << out;
  ASSERT_NE(out.find("libstdc++"), std::string::npos) << out;
  for (const char* lib : kDeferredLibraries) EXPECT_EQ(out.find(lib), std::string::npos) << lib << "\n" << out;
}

TEST(CliLibraries, TextLibrariesAndGnuTlsAreLoadedOnlyByTheWorkThatNeedsThem) {
  struct Case {
    const char* text;
    bool encrypted;
    bool shaped;
  };
  for (const Case& c : {Case{"Approved", false, false}, Case{"Ελήφθη", false, true},
                        Case{"Approved", true, false}}) {
    SCOPED_TRACE(std::string(c.text) + (c.encrypted ? ", encrypted" : ""));
    fixtures::TempDir dir;
    fixtures::write_text_pdf(dir / "plain.pdf", 1);
    if (c.encrypted) {
      // AES-256 with an empty user password: opens without one, and the update is encrypted.
      ASSERT_EQ(fixtures::run("qpdf --encrypt '' owner 256 -- " + fixtures::quote(dir / "plain.pdf") + " " +
                              fixtures::quote(dir / "in.pdf")),
                0);
    } else {
      fs::rename(dir / "plain.pdf", dir / "in.pdf");
    }
    std::ofstream(dir / "stamps.json")
        << R"([{"template_id":"t","template_name":"T","page_index":0,"x":100,"y":100,"width":200,)"
        << R"("height":60,"fields":{},"elements":[{"type":"text","x":10,"y":10,"content":")" << c.text
        << R"(","fontSize":20}]}])";
    // LD_DEBUG=files names each library as it is loaded, on standard error.
    const std::string cmd = "LD_DEBUG=files " + fixtures::quote(VM_VELLUMARK_EXE) + " stamp --stamps " +
                            fixtures::quote(dir / "stamps.json") + " --output " +
                            fixtures::quote(dir / "out.pdf") + " " + fixtures::quote(dir / "in.pdf") +
                            " 2>" + fixtures::quote(dir / "loaded");
    ASSERT_EQ(fixtures::run(cmd), 0) << util::read_file(dir / "loaded");
    const std::string loaded = util::read_file(dir / "loaded");
    ASSERT_NE(loaded.find("libstdc++"), std::string::npos) << loaded;
    EXPECT_EQ(loaded.find("vellumark-text.so") != std::string::npos, c.shaped) << loaded;
    EXPECT_EQ(loaded.find("libharfbuzz") != std::string::npos, c.shaped) << loaded;
    EXPECT_EQ(loaded.find("libgnutls") != std::string::npos, c.encrypted) << loaded;
    // The stamp was written (encrypted like its source), in an embedded font exactly when shaped.
    auto doc = fixtures::load(dir / "out.pdf");
    EXPECT_EQ(doc->isEncrypted(), c.encrypted);
    std::string embedded;
    for (auto& obj : doc->getAllObjects()) {
      if (obj.isDictionary() && obj.getKey("/Type").isNameAndEquals("/FontDescriptor")) embedded += "d";
    }
    EXPECT_EQ(!embedded.empty(), c.shaped);
    QPDFObjectHandle page = doc->getAllPages().at(0);
    auto annots = page.getKey("/Annots");
    ASSERT_TRUE(annots.isArray());
    ASSERT_EQ(annots.getArrayNItems(), 1);
    const auto saved = nlohmann::json::parse(annots.getArrayItem(0).getKey("/VellumarkStamp").getStringValue());
    EXPECT_EQ(saved.at("elements").at(0).at("content"), c.text);
    std::string check;
    EXPECT_TRUE(fixtures::qpdf_check(dir / "out.pdf", &check)) << check;
  }
}

}  // namespace
