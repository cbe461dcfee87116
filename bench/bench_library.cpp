// The movie library over 100,000 movies: what one search commit, one category change and one
// rebuild of the sidebar cost (the work a change hands to the worker), and what applying a result
// costs the UI thread. Prints the best and median of several runs beside each target; the exit
// status is 0 either way (the figures are the result).
//   build/release/bin/bench_library
#include "core/widgets/media_category_list_model.h"
#include "features/catalog/presentation/library_entry_list_model.h"
#include "features/catalog/presentation/library_index.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace solvanta;

namespace {

constexpr int movieCount = 100000;
constexpr int groupCount = 400;

// Latin, Arabic and Cyrillic words, so that searching and sorting by name meet more than one
// script. The literals are UTF-8 bytes and need fromUtf8.
const char* const words[] = {"Dark",  "Knight", "Abend", "Licht",    "Zeit", "Reise", "König",
                             "Stadt", "Ozean",  "Nacht", "Schatten", "Herz", "Sturm", "الليل",
                             "Город", "Amour",  "Fuego", "Legend",   "Last", "Blue"};

// Builds the same catalog in each run of the program: the generator starts from a fixed state, so
// figures from different runs compare the same work.
QList<IptvEntry> movies() {
    QList<IptvEntry> out;
    out.reserve(movieCount);
    QStringList groups;
    // The names are made once, so movies of one group start out sharing a single implicitly shared
    // string instead of 100,000 separate ones.
    for (int g = 0; g < groupCount; ++g) {
        groups << QStringLiteral("VOD | Kategorie %1").arg(g);
    }
    quint32 state = 12345;
    const auto next = [&] {
        state = state * 1664525u + 1013904223u;
        // Drops the low eight bits, which repeat after short cycles in a generator of this kind
        // and would show up in the remainders taken below.
        return state >> 8;
    };
    // Years run from 1950 to 2024. The group is the product of two draws below 400, divided by
    // 400: 20 and 20 give group 1, 200 and 200 give 100, and the largest pair gives 398. Small
    // numbers are therefore frequent, and group 399 stays empty.
    for (int i = 0; i < movieCount; ++i) {
        IptvEntry::Fields f;
        f.id = QStringLiteral("p1:movie:%1").arg(i);
        f.name = QString::fromUtf8(words[next() % std::size(words)]) + QLatin1Char(' ') +
                 QString::fromUtf8(words[next() % std::size(words)]) +
                 QStringLiteral(" (%1)").arg(1950 + i % 75);
        f.url = QStringLiteral("http://h/movie/u/p/%1.mp4").arg(i);
        // Group sizes fall off: a few large categories, many small ones.
        f.group = groups[int(
            std::min<quint32>(groupCount - 1, (next() % groupCount) * (next() % groupCount) / groupCount))];
        f.type = IptvContentType::movie;
        f.logoUrl = QStringLiteral("http://img/%1.jpg").arg(i);
        out << IptvEntry(std::move(f));
    }
    return out;
}

struct Figure {
    double best = 0;
    double median = 0;
};

// Times each run by wall clock in milliseconds and hands the run's number to the work, so that it
// can vary its input. At least one run is needed, since the best is read from the front of the
// sorted list.
Figure measure(int runs, const std::function<void(int)>& work) {
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer clock;
        clock.start();
        work(r);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    // With an even number of runs this takes the upper of the two middle values: for 20 runs, the
    // eleventh smallest.
    return {ms.front(), ms[ms.size() / 2]};
}

void print(const char* name, Figure f, const char* target) {
    std::printf("%-52s best %7.2f ms, median %7.2f ms   target %s\n", name, f.best, f.median, target);
}

// The rows are positions in `all`, so the index must have been built from this very list in the
// same order. Copying the matching entries into a new list is part of the measured cost.
QList<IptvEntry> visibleEntries(const QList<IptvEntry>& all, const LibraryIndex& index,
                                const LibraryMarks& marks, const LibraryQuery& query) {
    const std::vector<int> rows = visibleItems(index, marks, query);
    QList<IptvEntry> out;
    out.reserve(qsizetype(rows.size()));
    for (int i : rows) {
        out << all[i];
    }
    return out;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QList<IptvEntry> all = movies();
    QStringList favorites;
    QStringList history;
    for (int i = 0; i < 300; ++i) {
        // The multiplication comes first, then the remainder. The largest product is 299 * 331 =
        // 98,969, so nothing wraps and the 300 favorites are all different; the same holds for the
        // history, which ends at 97,951.
        favorites << QStringLiteral("p1:movie:%1").arg(i * 331 % movieCount);
    }
    for (int i = 0; i < 50; ++i) {
        history << QStringLiteral("p1:movie:%1").arg(i * 1999 % movieCount);
    }

    // The timed work also fills `index`; the one from the fifth run is used by everything that
    // follows.
    LibraryIndex index;
    print("index of a new catalog list (worker, once per list)",
          measure(5, [&](int) { index = LibraryIndex::ofEntries(all); }), "none (once per catalog)");
    // Computed against the finished index, so it has to come after the measurement above.
    const LibraryMarks marks = LibraryMarks::of(index, favorites, history);

    // "da" occurs in many titles through "Dark", "  zeit " carries spaces at both ends, and
    // "kategorie 3" aims at group names. "xyz" and "ночь" occur in no title or group, which gives
    // the cost of a search without hits.
    const QString searches[] = {QStringLiteral("da"),      QStringLiteral("knight"),
                                QStringLiteral("  zeit "), QStringLiteral("kategorie 3"),
                                QStringLiteral("xyz"),     QStringLiteral("ночь")};
    const MediaSort sorts[] = {MediaSort::standard, MediaSort::nameAsc, MediaSort::nameDesc};
    // Each search on its own: a mixed median hides which kind of search is slow (many hits, none,
    // a category name).
    for (const QString& search : searches) {
        // Kept in a variable because print receives only a pointer to its bytes.
        const QByteArray name = QStringLiteral("search \"%1\" (filter + sort)").arg(search).toUtf8();
        // Nine runs give each of the three sort orders three times.
        print(name.constData(),
              measure(9,
                      [&](int r) {
                          visibleEntries(all, index, marks, LibraryQuery{std::nullopt, search, sorts[r % 3]});
                      }),
              "<= 16 ms");
    }
    // Of the 32 runs, each of the four kinds gets eight, and since 4 and 3 share no factor, each
    // kind meets all three sort orders. The group runs reach categories 0 to 6, which are among
    // the largest. The default case leaves the category unset and so shows everything.
    print("category change (group, favorites, history, all)",
          measure(32,
                  [&](int r) {
                      std::optional<QString> category;
                      switch (r % 4) {
                      case 0:
                          category = QStringLiteral("VOD | Kategorie %1").arg(r % 7);
                          break;
                      case 1:
                          category = favoritesCategoryId;
                          break;
                      case 2:
                          category = historyCategoryId;
                          break;
                      default:
                          break;
                      }
                      visibleEntries(all, index, marks, LibraryQuery{category, QString(), sorts[r % 3]});
                  }),
          "<= 16 ms");
    print("sidebar categories (marks, counts, items)",
          measure(20,
                  [&](int) {
                      // The marks are computed again inside the timed work because the favorites
                      // and history counts below are taken from them.
                      const LibraryMarks m = LibraryMarks::of(index, favorites, history);
                      const std::vector<GroupCount> groups = groupCounts(index);
                      QList<MediaCategory> categories;
                      categories << MediaCategory{std::nullopt, QStringLiteral("Alle Filme"), index.size,
                                                  QStringLiteral("grid")}
                                 << MediaCategory{favoritesCategoryId, QStringLiteral("Favoriten"),
                                                  m.favoriteCount, QString()}
                                 << MediaCategory{historyCategoryId, QStringLiteral("Verlauf"),
                                                  m.watchedCount, QString()};
                      for (const GroupCount& g : groups) {
                          categories << MediaCategory{g.group, g.group, g.count, QString()};
                      }
                  }),
          "<= 30 ms");

    // What the UI thread does with a result: publish the list and the categories.
    const QList<IptvEntry> everything = visibleEntries(all, index, marks, LibraryQuery{});
    // A shorter list than `everything`, to alternate with it below.
    const QList<IptvEntry> some =
        visibleEntries(all, index, marks, LibraryQuery{std::nullopt, QStringLiteral("da")});
    LibraryEntryListModel list;
    MediaCategoryListModel sidebar;
    QList<MediaCategory> categories{{std::nullopt, QStringLiteral("Alle"), index.size, QString()}};
    for (const GroupCount& g : groupCounts(index)) {
        categories << MediaCategory{g.group, g.group, g.count, QString()};
    }
    print("UI thread: apply a result (list and sidebar)",
          measure(20,
                  [&](int r) {
                      // Even runs show the short list and odd runs the full one, so no run is
                      // handed the rows already on display.
                      list.show(r % 2 ? everything : some);
                      QList<MediaCategory> next = categories;
                      // The changed count makes the categories differ from the run before. Writing
                      // to `next` detaches it from `categories`, so the counts do not add up over
                      // the runs, and that copy is part of the time.
                      next[0].count += r;
                      sidebar.setCategories(std::move(next));
                  }),
          "<= 16 ms");
    return 0;
}
