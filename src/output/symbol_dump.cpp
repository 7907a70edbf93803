/*
 * Prints the symbol table sorted by name, in columns that read downwards. dumpOrder sorts row
 * numbers and leaves the table untouched; dumpSymbolTable then looks up names and values through
 * that order. Each line written is counted, so a long dump runs over several pages.
 */
#include "output/symbol_dump.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "output/listing.h"
#include "output/text_forms.h"

namespace pellux {

std::vector<int> dumpOrder(const SymbolTable& table) {
    const int n = table.symbolCount;
    std::vector<int> order(static_cast<std::size_t>(n) + 1);
    for (int row = 0; row <= n; ++row) order[static_cast<std::size_t>(row)] = row;
    const auto nameAt = [&](int j) -> const std::string& {
        return table.symbolNames[static_cast<std::size_t>(order[static_cast<std::size_t>(j)])];
    };
    // A Shell sort over positions 1 to n: for ten symbols the gaps are 5, 2 and 1. Position 0 is
    // never compared or moved.
    for (int gap = n / 2; gap > 0; gap /= 2) {
        for (int i = gap; i <= n - 1; ++i) {
            for (int j = i - gap + 1; j >= 1; j -= gap) {
                if (nameAt(j).compare(nameAt(j + gap)) <= 0) break;
                std::swap(order[static_cast<std::size_t>(j)], order[static_cast<std::size_t>(j + gap)]);
            }
        }
    }
    // Row 0 only kept the positions counting from 1; without it the result has n entries, none for
    // an empty table.
    order.erase(order.begin());
    return order;
}

void dumpSymbolTable(Listing& listingPages, const SymbolTable& table, int lineWidth, std::size_t nameWidth) {
    TextFile& listing = listingPages.file();

    listing.writeLineEnd();
    listingPages.countListingLine();
    listing.writeText("SYMBOL  TABLE  DUMP:");
    listing.writeLineEnd();
    listingPages.countListingLine();
    listing.writeLineEnd();
    listingPages.countListingLine();

    const std::vector<int> order = dumpOrder(table);
    const int n = table.symbolCount;
    // An entry takes the name width plus nine: a blank, four digits and four blanks. Width 80 and
    // names of six give five columns; at least one is kept, as rows divides by it.
    const int columns = std::max(1, lineWidth / static_cast<int>(nameWidth + 9));
    const int rows = (columns + n - 1) / columns;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            // Twelve symbols in five columns make three rows, and the first shows numbers 1, 4, 7
            // and 10.
            const int k = (c - 1) * rows + r;
            // Numbers only grow to the right, so the rest of the row is empty too.
            if (k > n) break;
            const auto row = static_cast<std::size_t>(order[static_cast<std::size_t>(k - 1)]);
            std::string entry = table.symbolNames[row].substr(0, nameWidth);
            // Pads short names; substr has already cut the long ones, so the columns line up.
            entry.resize(nameWidth, ' ');
            entry += ' ';
            entry += hex4(table.symbolValues[row]);
            entry += "    ";
            listing.writeText(entry);
        }
        listing.writeLineEnd();
        listingPages.countListingLine();
    }
    listing.writeLineEnd();
    listingPages.countListingLine();
}

}  // namespace pellux
