/*
 * Takes the optional outputs through a run in three steps: naming, opening at the start of pass 2,
 * and writing after it. An empty path marks an output that was not asked for, and the later steps
 * go by the path or the open file. Naming therefore has to come before startExtraOutputs, which
 * also makes the image that finishExtraOutputs turns into bytes.
 */
#include "driver/extra_outputs.h"

#include "console/display_name.h"
#include "files/file_names.h"
#include "output/symbol_file.h"

namespace pellux {

namespace {

void createExtraOutput(AssemblyState& state, ExtraOutput& output) {
    if (output.path.empty()) return;
    output.file = std::make_unique<TextFile>(state.platform.files.createReplacing(output.path), output.path);
}

// The image's bytes into its file, or its problems to standard error and
// the file withheld; true when withheld.
bool finishImage(AssemblyState& state, ExtraOutput& output, const ImageOutcome& image) {
    if (image.problems.empty()) {
        output.file->writeText(image.bytes);
        return false;
    }
    LineSink& errors = state.platform.standardError;
    const std::string source = displayName(state.files.sourcePath);
    const std::string name = displayName(output.path);
    for (const ImageProblem& problem : image.problems) {
        errors.append(source);
        errors.append(":");
        errors.append(std::to_string(problem.line));
        errors.append(": error: ");
        errors.append(name);
        errors.append(": ");
        errors.writeLine(problem.message);
    }
    // The list may hold fewer problems than were counted: with problemCount 25 and 10 listed, the
    // line says 15 more.
    if (image.problemCount > image.problems.size())
        errors.writeLine("pellux: " + name + ": " + std::to_string(image.problemCount - image.problems.size()) +
                         " more errors like these");
    errors.writeLine("pellux: " + name + ": not written");
    // With its file gone, completeOutputs passes this output over and leaves its claim unreleased.
    withholdOutput(output);
    return true;
}

}  // namespace

void nameExtraOutputs(AssemblyState& state, const std::string& stem, const std::string& sourcePath) {
    Files& files = state.files;
    const RunOptions& options = state.options;
    if (options.binImage) files.binImage.path = outputName(stem, sourcePath, ".BIN");
    if (options.comProgram) files.comProgram.path = outputName(stem, sourcePath, ".COM");
    if (options.symbolFile) files.symbolFile.path = outputName(stem, sourcePath, ".SYM");
}

void startExtraOutputs(AssemblyState& state) {
    Files& files = state.files;
    for (ExtraOutput* output : {&files.binImage, &files.comProgram, &files.symbolFile})
        createExtraOutput(state, *output);
    // A symbol file alone needs no image; pass 2 collects line bytes only when one exists.
    if (files.binImage.file || files.comProgram.file) files.image = std::make_unique<MemoryImage>();
}

bool finishExtraOutputs(AssemblyState& state) {
    Files& files = state.files;
    const RunOptions& options = state.options;
    bool withheld = false;
    // The call stands left of the || so that it runs whatever withheld holds; the other way round,
    // a withheld first image would keep the second from being written.
    if (files.binImage.file)
        withheld = finishImage(state, files.binImage, files.image->binary(options.binLayout)) || withheld;
    if (files.comProgram.file)
        withheld = finishImage(state, files.comProgram, files.image->cpmProgram(options.binLayout.fill)) || withheld;
    files.image.reset();
    if (files.symbolFile.file) writeSymbolFile(*files.symbolFile.file, state.symbols, *options.symbolFile);
    return withheld;
}

}  // namespace pellux
