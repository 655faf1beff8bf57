// Template export/import and picture import behind scripted dialogs.
#include "commands/transfer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vips/vips.h>

#include <chrono>

#include "commands/error.h"
#include "commands/stamps.h"
#include "fixtures/picture_fixtures.h"
#include "library_test_support.h"
#include "pdf_engine/model/json.h"
#include "util/base64.h"
#include "util/image.h"

namespace commands::transfer {
namespace {

namespace fs = std::filesystem;
using vm_test::error_of;
using vm_test::LibraryEnv;
using vm_test::read_all;
using vm_test::ScriptedDialogs;
using vm_test::write_all;

const std::string kDefaults = vm_test::templates_json({{"approved", "Approved"}, {"b", "B"}});

// --- Picture fixtures, made with libvips directly --------------------------------------------

// A w x h gradient picture written by `saver`.
std::string picture(int w, int h, fixtures::VipsSaver saver) {
  std::string out = fixtures::save_with_vips(fixtures::gradient(w, h), saver);
  // EXPECT is used because a fatal assertion returns without a value and cannot stand in a
  // function that returns a string. After a failure the empty string is still handed on.
  EXPECT_FALSE(out.empty()) << "libvips could not write the fixture";
  return out;
}

// A valid PNG padded with a text chunk to exactly `size` bytes.
std::string png_of_size(size_t size) {
  const std::string png = picture(20, 10, &vips_pngsave_buffer);
  // A PNG ends with an empty IEND chunk of 12 bytes: length, type and checksum, 4 bytes each. The
  // padding has to go before it to keep the file valid.
  const size_t iend = png.size() - 12;
  // The requested size must exceed the plain PNG by at least 20 bytes, 12 for framing and 8 for
  // the keyword, or these unsigned subtractions wrap around.
  const size_t pad = size - png.size() - 12;  // the text chunk's own framing is 12 bytes
  // The keyword "Comment" and its zero byte take 8 bytes, so pad - 8 fill characters make the
  // chunk data exactly pad bytes long. Picture, framing and data then add up to size.
  return png.substr(0, iend) +
         fixtures::png_chunk("tEXt", "Comment" + std::string(1, '\0') + std::string(pad - 8, 'x')) +
         png.substr(iend);
}

// PNG signature and a header claiming 60000 x 60000 pixels, with no real pixel data.
std::string png_bomb() { return fixtures::png_header_only(60000, 60000); }

// Decodes the PNG of a data URL the import returned.
util::Pixels decode_data_url(const std::string& url) {
  const std::string prefix = "data:image/png;base64,";
  EXPECT_TRUE(url.starts_with(prefix)) << url.substr(0, 40);
  const auto png = util::base64_decode(url.substr(prefix.size()));
  EXPECT_TRUE(png.has_value());
  // The first byte of a PNG is not a letter, so the readable name starts at index 1.
  EXPECT_EQ(png->substr(1, 3), "PNG");
  return util::decode_image(*png);
}

// --- Templates ----------------------------------------------------------------------------

TEST(TransferTest, ExportUnknownIdFailsWithoutADialog) {
  LibraryEnv env(kDefaults);
  ScriptedDialogs dialogs;
  // "Approved" is a template's name, while its id is "approved". Export goes by id, and it must
  // find the template before asking where to save.
  EXPECT_EQ(error_of([&] { export_stamp_template(dialogs, "Approved"); }),
            "Template 'Approved' not found");
  EXPECT_TRUE(dialogs.calls.empty());
}

TEST(TransferTest, ExportAsksWithSuggestedNameAndWritesPrettyJson) {
  LibraryEnv env(kDefaults);
  ScriptedDialogs dialogs;
  const fs::path target = env.root() / "out" / "mine.json";
  fs::create_directories(target.parent_path());
  // The answer is a file URL, not a plain path, so export has to turn it into a path before
  // writing.
  dialogs.answers = {"file://" + target.string()};
  export_stamp_template(dialogs, "approved");

  ASSERT_EQ(dialogs.calls.size(), 1u);
  const auto& [kind, options] = dialogs.calls[0];
  EXPECT_EQ(kind, "save_file");
  // The suggestion comes from the template's name with its capital letter, not from the id passed
  // to export.
  EXPECT_EQ(options.suggested_name, "Approved.json");
  EXPECT_FALSE(options.start_directory.has_value());
  ASSERT_EQ(options.filters.size(), 1u);
  EXPECT_EQ(options.filters[0].name, "JSON Files");
  EXPECT_EQ(options.filters[0].extensions, std::vector<std::string>{"json"});

  const std::string text = read_all(target);
  // The text is compared whole: two-space indentation, fixed key order, null for unset values and
  // no newline at the end.
  EXPECT_EQ(text, "{\n  \"id\": \"approved\",\n  \"name\": \"Approved\",\n  \"fields\": [],\n"
                  "  \"color\": \"#123456\",\n  \"width\": null,\n  \"height\": null,\n"
                  "  \"elements\": null,\n  \"rotation\": null\n}");
}

TEST(TransferTest, ExportFileNameIsTheTemplateNameAsWritten) {
  const std::pair<std::string, std::string> cases[] = {
      {"Quality Check", "Quality Check.json"},
      {"Geprüft – OK", "Geprüft – OK.json"},
      {"A/B: yes?", "A_B_ yes_.json"},
      {"  ..Draft..  ", "Draft.json"},
      {"tab\there", "tab_here.json"},
      {"", "custom_17.json"},
      {" . ", "custom_17.json"},
  };
  // Characters such as a slash, colon, question mark or tab each become one underscore, so "A/B:
  // yes?" gives "A_B_ yes_". Spaces and dots are stripped from both ends. If nothing remains, as
  // with " . ", the id is used instead. Letters outside ASCII stay as they are.
  for (const auto& [name, file] : cases) {
    StampTemplate t;
    t.id = "custom_17";
    t.name = name;
    EXPECT_EQ(export_file_name(t), file) << name;
  }
}

TEST(TransferTest, CancelledDialogsAreNotErrors) {
  LibraryEnv env(kDefaults);
  ScriptedDialogs dialogs;
  // One empty answer for each of the three calls below; an empty answer stands for a cancelled
  // dialog.
  dialogs.answers = {std::nullopt, std::nullopt, std::nullopt};
  EXPECT_NO_THROW(export_stamp_template(dialogs, "b"));
  EXPECT_EQ(import_stamp_template(dialogs), std::nullopt);
  EXPECT_EQ(import_image_as_base64(dialogs), std::nullopt);
  // The library file is written on a change only, so a cancelled import must leave it absent.
  EXPECT_FALSE(fs::exists(env.file("user_stamps.json")));
}

TEST(TransferTest, ExportThenImportGivesAnEqualTemplate) {
  // Every shipped default, with all its elements and fields, survives the round trip.
  const auto shipped = pdf_engine::model::templates_from_json(
      read_all(fs::path(VM_SOURCE_DIR) / "templates" / "default_stamps.json"));
  LibraryEnv env(read_all(fs::path(VM_SOURCE_DIR) / "templates" / "default_stamps.json"));
  for (const auto& t : shipped) {
    SCOPED_TRACE(t.id);
    ScriptedDialogs dialogs;
    const fs::path file = env.root() / (t.id + ".json");
    // The first answer is where export writes and the second is what import opens, so both name
    // the same file.
    dialogs.answers = {file.string(), file.string()};
    export_stamp_template(dialogs, t.id);
    EXPECT_NE(read_all(file).back(), '\n');
    const auto imported = import_stamp_template(dialogs);
    ASSERT_TRUE(imported.has_value());
    // Compares the whole template, so an element or field lost on writing or reading shows up
    // here.
    EXPECT_EQ(*imported, t);
  }
  // Every imported id was already in the library. The list must still equal the shipped one, so an
  // import replaces the template with the same id in its old place and adds no second copy.
  EXPECT_EQ(stamps::load_user_templates(), shipped);
}

TEST(TransferTest, ImportChecksTheTemplate) {
  struct Case {
    const char* what;
    std::optional<std::string> content;  // nullopt: no such file
    std::string want;                    // exact text, or a prefix ending in "column "
  };
  // Messages quote only the file's name, without its directory, between curly quotation marks.
  const std::string not_a_template = "The file \u201cin.json\u201d is not a stamp template: ";
  // Some inputs fail before any key is looked at. In the UTF-8 case, byte c3 announces a two-byte
  // character but 28 cannot continue it. 1e999 is well-formed JSON but exceeds the range of a
  // double. The case with trailing text holds a complete template first, so reading must go on to
  // the end of the file.
  const Case cases[] = {
      {"missing id", R"({"name":"X","fields":[],"color":"#000000"})",
       not_a_template + "the key \"id\" is missing"},
      {"missing name", R"({"id":"x","fields":[],"color":"#000000"})",
       not_a_template + "the key \"name\" is missing"},
      {"empty name", R"({"id":"x","name":"","fields":[],"color":"#000000"})",
       not_a_template + "the key \"name\" is empty"},
      {"empty id", R"({"id":"","name":"X","fields":[],"color":"#000000"})",
       not_a_template + "the key \"id\" is empty"},
      {"a width given as text", R"({"id":"x","name":"X","fields":[],"color":"#0","width":"9"})",
       not_a_template + "the key \"width\" holds text where a number belongs"},
      {"an unknown element", R"({"id":"x","name":"X","fields":[],"color":"#0","elements":[{"type":"star"}]})",
       not_a_template +
           "an element is of the unknown type \"star\" (known: rect, text, line, ellipse, image, path)"},
      {"a key twice", R"({"id":"x","id":"y","name":"X","fields":[],"color":"#0"})",
       not_a_template + "the key \"id\" appears twice in one place"},
      {"trailing text", vm_test::template_json("x", "X") + " {}", not_a_template + "it is not valid JSON (line 1, column "},
      {"not JSON at all", "hello", not_a_template + "it is not valid JSON (line 1, column "},
      {"an array", "[" + vm_test::template_json("x", "X") + "]",
       not_a_template + "it holds a list where a stamp template belongs"},
      {"non-finite number", R"({"id":"x","name":"X","fields":[],"color":"#0","width":1e999})",
       not_a_template + "a number in it is too large"},
      {"invalid UTF-8", "{\"id\":\"x\",\"name\":\"\xc3\x28\",\"fields\":[],\"color\":\"#0\"}",
       not_a_template + "it is not UTF-8 text"},
      {"no such file", std::nullopt, "Could not read \u201cin.json\u201d: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own library, so the check for an untouched user_stamps.json cannot be
    // upset by an earlier case.
    LibraryEnv env(kDefaults);
    const fs::path file = env.root() / "in.json";
    if (c.content) write_all(file, *c.content);
    ScriptedDialogs dialogs;
    dialogs.answers = {file.string()};
    const std::string error = error_of([&] { import_stamp_template(dialogs); });
    // The exact column depends on the JSON parser, so only the text before it and the closing
    // bracket are checked.
    if (c.want.ends_with("column ")) {
      EXPECT_TRUE(error.starts_with(c.want)) << error;
      EXPECT_TRUE(error.ends_with(")")) << error;
    } else {
      EXPECT_EQ(error, c.want);
    }
    // A failed import changes nothing in the library.
    EXPECT_FALSE(fs::exists(env.file("user_stamps.json")));
  }
}

TEST(TransferTest, ImportAddsToTheLibraryAndRefusesRemoteUrls) {
  LibraryEnv env(kDefaults);
  const fs::path file = env.root() / "dir with space" / "t.json";
  write_all(file, vm_test::template_json("x", "X"));
  ScriptedDialogs dialogs;
  // The host localhost counts as this machine, and %20 must be decoded to find the directory with
  // spaces. The second answer names another host and is refused as a URL, without any file being
  // looked for.
  dialogs.answers = {"file://localhost" + env.root().string() + "/dir%20with%20space/t.json",
                     "file://elsewhere/t.json"};
  const auto t = import_stamp_template(dialogs);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->id, "x");
  EXPECT_EQ(dialogs.calls[0].second.filters[0].name, "JSON Files");
  // A new id is appended, so the imported template is the last one in the list.
  EXPECT_EQ(stamps::get_stamps().back().id, "x");
  EXPECT_EQ(error_of([&] { import_stamp_template(dialogs); }), "Invalid file URL");
}

// --- Pictures ------------------------------------------------------------------------------

TEST(TransferTest, ImageImportFitsWithin200AndReturnsPng) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* name;
    int want_w, want_h;
    int channels = 3;
  };
  // Pictures are shrunk to fit a 200 x 200 box with their proportions kept and are not enlarged:
  // 500 x 250 is scaled by 0.4 to 200 x 100, while 150 x 80 stays as it is. The JPEG named .png
  // shows that the content decides the format, not the extension. The padded file has the largest
  // size still accepted.
  const Case cases[] = {
      {"400 x 100 PNG", picture(400, 100, &vips_pngsave_buffer), "wide.png", 200, 50},
      {"100 x 400 PNG", picture(100, 400, &vips_pngsave_buffer), "tall.png", 50, 200},
      {"150 x 80 JPEG keeps its size", picture(150, 80, &vips_jpegsave_buffer), "small.jpg", 150, 80},
      {"JPEG named .png", picture(300, 300, &vips_jpegsave_buffer), "photo.png", 200, 200},
      {"GIF (decoded with alpha)", picture(60, 30, &vips_gifsave_buffer), "anim.gif", 60, 30, 4},
      {"WebP", picture(500, 250, &vips_webpsave_buffer), "pic.webp", 200, 100},
      {"exactly 512,000 bytes", png_of_size(512'000), "padded.png", 20, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LibraryEnv env(kDefaults);
    const fs::path file = env.root() / c.name;
    write_all(file, c.bytes);
    ScriptedDialogs dialogs;
    dialogs.answers = {file.string()};
    const auto url = import_image_as_base64(dialogs);
    ASSERT_TRUE(url.has_value());
    const util::Pixels px = decode_data_url(*url);
    EXPECT_EQ(px.width, c.want_w);
    EXPECT_EQ(px.height, c.want_h);
    EXPECT_EQ(px.channels, c.channels);
    // The gradient runs dark to light from left to right whatever the scaling.
    EXPECT_LT(static_cast<unsigned char>(px.data[0]), 40);
    // Reads the first channel of the top row's last pixel; at 200 pixels and 3 channels that is
    // byte 597. The cast matters because char may be signed, which would make bright values
    // negative.
    EXPECT_GT(static_cast<unsigned char>(px.data[(px.width - 1) * px.channels]), 215);
  }
  // The import is cancelled here only to record the request, so its kind and filter can be checked
  // without a file.
  ScriptedDialogs dialogs;
  dialogs.answers = {std::nullopt};
  import_image_as_base64(dialogs);
  ASSERT_EQ(dialogs.calls.size(), 1u);
  EXPECT_EQ(dialogs.calls[0].first, "open_file");
  EXPECT_EQ(dialogs.calls[0].second.filters[0].name, "Images");
  EXPECT_EQ(dialogs.calls[0].second.filters[0].extensions,
            (std::vector<std::string>{"png", "jpg", "jpeg", "gif", "bmp"}));
}

TEST(TransferTest, ImageImportRefusals) {
  LibraryEnv env(kDefaults);
  const fs::path dir = env.root();
  // One byte over the limit of 512,000, which is the 500KB of the message counted in units of
  // 1024.
  write_all(dir / "big.png", png_of_size(512'001));
  write_all(dir / "bomb.png", png_bomb());
  write_all(dir / "text.png", "not a picture at all");
  // The first 100 bytes still begin like a PNG, so the failure has to come from the cut-off data
  // and not from an unknown format.
  write_all(dir / "half.png", picture(64, 64, &vips_pngsave_buffer).substr(0, 100));
  fs::create_directories(dir / "folder.png");
  // Nothing ever writes to this pipe, so an import that opened it for a normal read would wait
  // without end. The file type must be checked first.
  ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0600), 0);

  struct Case {
    const char* name;
    std::string want;  // exact, or a prefix ending in ": "
  };
  const Case cases[] = {
      {"big.png", "Image too large (max 500KB)"},
      {"bomb.png", "Failed to decode image: "},
      {"text.png", "Failed to decode image: "},
      {"half.png", "Failed to decode image: "},
      {"missing.png", "Failed to read image: No such file or directory"},
      {"folder.png", "Failed to read image: Is a directory"},
      {"pipe.png", "Failed to read image: not a regular file"},  // and no blocking read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    dialogs.answers = {(dir / c.name).string()};
    const auto start = std::chrono::steady_clock::now();
    // A refused picture must be reported through the error alone, so messages printed to stderr
    // while decoding count as a failure too.
    testing::internal::CaptureStderr();
    const std::string error = error_of([&] { import_image_as_base64(dialogs); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    if (c.want.ends_with(": ")) {
      EXPECT_TRUE(error.starts_with(c.want)) << error;
      // A reason has to follow the prefix; the bare prefix is not enough.
      EXPECT_GT(error.size(), c.want.size());
    } else {
      EXPECT_EQ(error, c.want);
    }
    if (std::string(c.name) == "bomb.png") {
      // The header claims 60000 x 60000, or 3600 megapixels. The reason must speak of that size,
      // which shows that the claim was refused and not the absent pixel data.
      EXPECT_NE(error.find("megapixels"), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace commands::transfer
