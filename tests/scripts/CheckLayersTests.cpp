// scripts/check-layers on a tiny tree: a layer table of six libraries with one header each, every
// include of which is allowed. Each case adds one file with one include and expects the checker's
// verdict on it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/TestEnvironment.h"

namespace {

using vantrel::testing::makeTempFolder;
using vantrel::testing::readFile;
using vantrel::testing::writeFile;

// The raw string ends with a newline after the last row, so a case can append one more row and it
// joins the table. The rows differ on purpose: controls, panels and views share the interface
// layer, but only panels lists a peer, and only the model row names reader_interface, which is an
// engine's library.
const char* const kTable = R"(# Layers

| folder | library | layer | may use |
|---|---|---|---|
| `src/platform/base/` | `platform_base` | platform | — |
| `src/model/` | `model_nodes` | model | layers below, `reader_interface` |
| `src/controls/` | `controls` | interface | layers below |
| `src/panels/` | `panels` | interface | layers below, `controls` |
| `src/views/` | `views` | interface | layers below |
| `engines/reader/` | `reader`, `reader_interface` | engine | layers below |
)";

// A status of -1 means the checker could not be started or did not exit normally, which matches
// none of the codes 0, 1 and 2 that the cases expect.
struct CheckerRun {
    int status = -1;
    std::string output;  // the offences, one a line
    std::string errors;
};

// Takes the parent of the tests' source folder, so /work/tests gives /work. The macro must not end
// in a slash, as parent_path would then only drop the slash.
std::string repository() {
    return std::filesystem::path(VANTREL_TEST_SOURCE_DIR).parent_path().string();
}

// Runs the script through the shell with its standard output on the pipe and its standard error in
// a file named errors inside the tree, so that the two can be compared separately.
CheckerRun checkLayers(const std::string& root) {
    const std::string command = std::string(VANTREL_PYTHON3) + " '" + repository() +
                                "/scripts/check-layers' --root '" + root + "' 2>'" + root + "/errors'";
    CheckerRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after pclose has waited for the command to end, when the file holds everything
    // that was written to it.
    run.errors = readFile(root + "/errors");
    return run;
}

// A tree the checker passes: the allowed includes of every kind, outside libraries included where
// they may be.
std::string makeGoodTree() {
    const std::string root = makeTempFolder("tree");
    writeFile(root + "/docs/layers.md", kTable);
    writeFile(root + "/src/platform/base/Base.h",
              "#pragma once\n#include <QString>\n#include <curl/curl.h>\n");
    // The model and engine headers are included by bare name as reader.h, so the checker has to
    // find the owning library from the tree and not from a folder in the include.
    writeFile(root + "/engines/reader/reader.h", "#pragma once\n#include <dvdread/ifo_read.h>\n");
    writeFile(root + "/engines/reader/Reader.cpp",
              "#include \"reader.h\"\n#include \"platform/base/Base.h\"\n");
    writeFile(root + "/src/model/Node.h",
              "#pragma once\n#include \"platform/base/Base.h\"\n#include \"reader.h\"\n");
    writeFile(root + "/src/model/Node.cpp", "#include \"Node.h\"\n#include <vector>\n");
    writeFile(root + "/src/controls/Button.h", "#pragma once\n#include \"model/Node.h\"\n");
    writeFile(root + "/src/panels/Panel.h", "#pragma once\n#include \"controls/Button.h\"\n");
    // The same header is reached here with angle brackets, so a program header in that form must
    // pass as well, and not be taken for an outside library.
    writeFile(root + "/src/views/View.h", "#pragma once\n#include <model/Node.h>\n");
    return root;
}

TEST(CheckLayers, PassesATreeThatKeepsToItsTable) {
    const CheckerRun run = checkLayers(makeGoodTree());
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_EQ(run.output, "");
}

TEST(CheckLayers, NamesEachIncludeThatBreaksARule) {
    struct Case {
        const char* file;
        const char* include;
        const char* why;
    };
    // The cases go through an include of a higher layer, an unlisted peer, an unlisted engine,
    // program code from an engine, and three outside libraries. The include of reader.h that fails
    // in views is the one that passes in src/model/Node.h, where the table allows it.
    const Case cases[] = {
        {"src/model/Tree.cpp", "#include \"controls/Button.h\"",
         "model_nodes (model) may not use controls (interface), a higher layer"},
        {"src/views/Grid.cpp", "#include \"panels/Panel.h\"",
         "panels is a peer (interface) not in the may-use list of views"},
        {"src/views/Grid.cpp", "#include \"reader.h\"",
         "reader is an engine and not in the may-use list of views"},
        {"engines/reader/Pages.cpp", "#include \"model/Node.h\"", "an engine may not include program code"},
        {"src/model/Tree.cpp", "#include <QtCore/QString>", "Qt is for src/platform/ and engines/ only"},
        {"src/views/Grid.cpp", "#include <libexif/exif-data.h>",
         "libexif is for src/platform/ and engines/ only"},
        {"src/model/Tree.cpp", "#include <dvdnav/dvdnav.h>",
         "libdvdnav is for src/platform/ and engines/ only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.include);
        // The tree is built anew for each case, so the offence of an earlier case cannot add to
        // the count of one.
        const std::string root = makeGoodTree();
        writeFile(root + "/" + c.file, std::string("#include <string>\n") + c.include + "\n");
        const CheckerRun run = checkLayers(root);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, std::string(c.file) + ":2: " + c.include + ": " + c.why + "\n");
        EXPECT_EQ(run.errors, "check-layers: 1 offence against docs/layers.md\n");
    }
}

// Breaks the agreement in both directions: a row whose folder is gone, a library folder without a
// row, and a source file outside every listed folder. The whole output is compared, so the order
// of the three lines counts too.
TEST(CheckLayers, NamesWhereTheTableAndTheTreeDisagree) {
    const std::string root = makeGoodTree();
    writeFile(root + "/src/Stray.cpp", "int stray;\n");
    // This folder lies beneath the listed src/model, yet its own add_library makes it a library
    // that needs a row of its own.
    writeFile(root + "/src/model/tags/CMakeLists.txt", "add_library(model_tags STATIC Tags.cpp)\n");
    // A library declared in a folder the table does list, with the same layer, must add no line to
    // the output.
    writeFile(root + "/src/panels/CMakeLists.txt", "# Layer: interface\nadd_library(panels INTERFACE)\n");
    std::filesystem::remove_all(root + "/src/views");
    const CheckerRun run = checkLayers(root);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output,
              "docs/layers.md: src/views does not exist\n"
              "src/model/tags: a library folder that docs/layers.md does not list\n"
              "src/Stray.cpp: in no library of docs/layers.md\n");
}

// A fault in the table itself gives status 2 and not 1, with nothing on standard output. The
// reason is looked for as a part of the error text, so the words around it may change without
// breaking the case.
TEST(CheckLayers, RefusesATableItCannotHoldTheTreeTo) {
    struct Case {
        const char* row;
        const char* why;
    };
    // No case creates src/extra, yet none expects a complaint that it does not exist: the fault in
    // the row has to be reported in place of any comparison with the tree.
    const Case cases[] = {
        {"| `src/extra/` | `extra` | middle | — |", "unknown layer 'middle'"},
        {"| `src/extra/` | `extra` | model | `controls` |",
         "extra (model) may not use 'controls', which is higher"},
        {"| `src/extra/` | `extra` | model | `widgets` |",
         "extra may use 'widgets', which is no layer or library"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const std::string root = makeGoodTree();
        writeFile(root + "/docs/layers.md", std::string(kTable) + c.row + "\n");
        const CheckerRun run = checkLayers(root);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.errors.find(c.why), std::string::npos) << run.errors;
    }
}

}  // namespace
