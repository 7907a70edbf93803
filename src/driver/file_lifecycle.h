#pragma once
// The files of a run and their way through it: the HEX, cross-reference and
// HTML names claimed when the run begins, every file closed at its end, and
// the outputs then put in place if it completed or abandoned if not.
#include <memory>
#include <string>
#include <vector>

#include "files/byte_stream.h"
#include "files/text_files.h"
#include "output/html_listing.h"
#include "output/memory_image.h"
#include "symbols/cross_reference_recorder.h"

namespace pellux {

// An output that an option asks for (an image, the symbol file), written
// under a temporary name; a completed run may still withhold it (an image
// that cannot be made), and only one that is put in place releases its
// claim: an earlier run's file goes otherwise.
struct ExtraOutput {
    std::string name;  // as shown on the console (upper case)
    std::string path;
    std::unique_ptr<TextFile> file;
    std::unique_ptr<OutputClaim> claim;
};

struct Files {
    // Names as shown on the console and in the listing (upper case).
    std::string baseName;
    std::string sourceName;
    std::string listingName;
    std::string hexName;
    std::string crefName;
    std::string htmlName;
    // Names on the file system (see file_names.h); sourcePath is the file
    // as opened, the name an editor opens it under.
    std::string sourcePath;
    std::string listingPath;
    std::string hexPath;
    std::string crefPath;
    std::string htmlPath;
    FileIdentity sourceIdentity;
    // The files the run reads, whose saves a watch follows: the source as
    // opened (a file it includes goes here too), or every name the source
    // was looked for under when none was found.
    std::vector<std::string> inputs;

    std::unique_ptr<SourceFile> sourceFile;
    std::unique_ptr<TextFile> listingFile;
    std::unique_ptr<TextFile> hexFile;
    std::unique_ptr<TextFile> crefFile;
    std::unique_ptr<TextFile> htmlFile;
    // The records of the cross-reference file, once "$CREF" asked for it.
    std::unique_ptr<CrossReferenceRecorder> crossReference;
    bool crefEnabled = false;
    // The claims on the HEX and cross-reference names from the start of the
    // run: released when it completes, they remove those files otherwise.
    std::vector<std::unique_ptr<OutputClaim>> claims;
    // The HTML page being made, when it was asked for; it records the
    // labels too, beside the cross-reference file when both are made.
    std::unique_ptr<HtmlListing> htmlListing;
    std::unique_ptr<CrossReferencePair> bothRecorders;
    // NAME.BIN, NAME.COM and NAME.SYM, each when asked for (a path), and
    // the bytes of the images, while one is made.
    ExtraOutput binImage;
    ExtraOutput comProgram;
    ExtraOutput symbolFile;
    std::unique_ptr<MemoryImage> image;
};

// When the run begins: stale temporaries of the HEX, cross-reference and
// HTML files and the extra outputs are removed and their names claimed, so
// that from here on only a completed run leaves them.
void claimOutputs(Files& files, FileSystem& fileSystem);
// In watch mode, in place of claimOutputs: the earlier outputs stay until
// a run completes, and only the stale temporaries of those names (the
// listing's too) are removed.
void removeStaleTemporariesOfOutputs(const Files& files, FileSystem& fileSystem);
// Closes every open file; each keeps what has been written to it.
void closeAllFiles(Files& files);
// After closeAllFiles at the end of a run that completed: the outputs
// written under temporary names go in place, and the claims are released.
void completeOutputs(Files& files);
// An extra output that the run does not put in place: its temporary goes,
// and at the end of the run its claim removes the file of an earlier run.
void withholdOutput(ExtraOutput& output);
// On every way out of a run that did not complete: the files are closed
// with what they hold, the temporaries removed, and the claims remove the
// HEX and cross-reference files (and the extra outputs) of an earlier run.
void abandonOutputs(Files& files);

}  // namespace pellux
