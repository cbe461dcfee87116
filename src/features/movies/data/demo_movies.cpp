/*
 * Turns a fixed table of films, compiled into the program, into one shared list of Movie values.
 * The table holds only literal pointers, numbers and packed colours; makeItems converts it row by
 * row, and items() keeps the result for the rest of the run. findById searches that same list and
 * returns a copy, so its callers hold no reference into the shared data. durationLabel needs
 * nothing from the table and works on any Movie.
 */
#include "features/movies/data/demo_movies.h"

namespace solvanta {

namespace {

// The rows below fill these fields by position, so adding or moving a field means editing the rows
// to match. Both genres and both colours are expected in each row, because makeItems copies them
// unconditionally.
struct Row {
    const char16_t* id;
    const char16_t* title;
    int year;
    int minutes;
    const char16_t* genre1;
    const char16_t* genre2;
    double rating;
    bool isNew;
    // Packed as 0xAARRGGBB. The rows use FF as the top byte, so their colours are opaque:
    // 0xFFB65A34 is red B6, green 5A, blue 34.
    QRgb from;
    QRgb to;
    const char16_t* description;
};

// clang-format off
const Row rows[] = {
    {u"last-mission", u"Die letzte Mission", 2026, 128, u"Action", u"Thriller", 8.4, true, 0xFF151C2A, 0xFFB65A34,
     u"Eine ehemalige Einsatzleiterin wird für einen letzten Auftrag zurückgerufen und entdeckt, dass die "
     u"eigentliche Bedrohung aus den eigenen Reihen kommt."},
    {u"truth-shadows", u"Schatten der Wahrheit", 2025, 116, u"Thriller", u"Krimi", 8.1, false, 0xFF161A26, 0xFF6B4E8C,
     u"Ein Reporter folgt einer anonymen Spur und gerät in ein Netz aus Lügen, das bis in die Stadtspitze reicht."},
    {u"beyond-horizon", u"Jenseits des Horizonts", 2026, 134, u"Science-Fiction", u"Drama", 8.7, true, 0xFF0F1E33, 0xFF2F8FB8,
     u"Die Crew eines Forschungsschiffs empfängt ein Signal, das ihre Rückkehr zur Erde für immer verändert."},
    {u"silent-city", u"Die stille Stadt", 2024, 104, u"Mystery", u"Drama", 7.8, false, 0xFF1A1F24, 0xFF5E7A74,
     u"Über Nacht verstummt eine ganze Kleinstadt, und nur ein Kind scheint zu wissen, warum."},
    {u"zero-point", u"Nullpunkt", 2026, 111, u"Science-Fiction", u"Thriller", 8.0, true, 0xFF101826, 0xFF3C6FD1,
     u"Ein Experiment am Teilchenbeschleuniger lässt einer Physikerin nur zwölf Stunden, um die Zeit zu reparieren."},
    {u"winter-path", u"Pfad im Winter", 2023, 98, u"Drama", u"Mystery", 7.5, false, 0xFF1B2230, 0xFF8FA7C4,
     u"Zwei Geschwister wandern durch die verschneiten Berge, um das Versprechen ihres Vaters einzulösen."},
    {u"red-line", u"Rote Linie", 2025, 107, u"Thriller", u"Mystery", 7.9, false, 0xFF1E1416, 0xFFB03A48,
     u"Eine Fluglotsin bemerkt einen Kurs, den es nicht geben dürfte, und niemand will ihr glauben."},
    {u"echoes", u"Echo der Tiefe", 2024, 121, u"Abenteuer", u"Science-Fiction", 8.2, false, 0xFF0C1F2A, 0xFF1F8A8A,
     u"Tauchende Forscher stoßen am Meeresgrund auf Ruinen, die älter sind als jede bekannte Kultur."},
    {u"second-summer", u"Ein zweiter Sommer", 2025, 102, u"Drama", u"Komödie", 7.6, false, 0xFF241C14, 0xFFD19A4A,
     u"Ein Witwer eröffnet mit seinen Enkeln ein Eiscafé am See und findet dabei zurück ins Leben."},
    {u"glass-house", u"Das Haus aus Glas", 2026, 109, u"Mystery", u"Thriller", 8.3, true, 0xFF141E22, 0xFF6AA6B0,
     u"In einem gläsernen Designerhaus verschwindet bei einer Feier der Gastgeber spurlos."},
    {u"northbound", u"Richtung Norden", 2022, 96, u"Drama", u"Abenteuer", 7.4, false, 0xFF17212B, 0xFF5C8C6A,
     u"Eine Lkw-Fahrerin nimmt einen jungen Anhalter mit und teilt mit ihm mehr als nur die Strecke."},
    {u"code-17", u"Code 17", 2025, 118, u"Action", u"Krimi", 7.7, false, 0xFF15171F, 0xFFC4563A,
     u"Eine Sondereinheit jagt einen Hacker, der die Ampeln einer Großstadt in seiner Gewalt hat."},
    {u"last-light", u"Das letzte Licht", 2026, 126, u"Science-Fiction", u"Abenteuer", 8.5, true, 0xFF12132A, 0xFF9A6BD8,
     u"Als die Sonne zu erlöschen droht, bricht eine letzte Expedition zu ihrem Ursprung auf."},
    {u"paper-bridge", u"Brücke aus Papier", 2023, 113, u"Drama", u"Historie", 7.9, false, 0xFF221D17, 0xFFA88B5C,
     u"Im geteilten Berlin schreiben sich zwei Menschen Briefe, die nie ankommen dürfen."},
    {u"night-frequency", u"Nachtfrequenz", 2024, 101, u"Mystery", u"Krimi", 7.8, false, 0xFF0E1624, 0xFF3E5FA0,
     u"Eine Radiomoderatorin erhält nachts Anrufe, die Verbrechen ankündigen, bevor sie geschehen."},
    {u"wild-current", u"Wilde Strömung", 2025, 105, u"Abenteuer", u"Action", 7.3, false, 0xFF0E2224, 0xFF2FA38C,
     u"Eine Rafting-Tour wird zum Wettlauf gegen die Zeit, als ein Unwetter das Tal erreicht."},
    {u"between-lines", u"Zwischen den Zeilen", 2024, 99, u"Drama", u"Mystery", 7.6, false, 0xFF1C1A22, 0xFF8C7AA8,
     u"Eine Lektorin entdeckt in einem Manuskript Details aus ihrer eigenen Vergangenheit."},
    {u"orbit", u"Orbit", 2026, 119, u"Science-Fiction", u"Thriller", 8.6, true, 0xFF0B1322, 0xFF2A7BE0,
     u"Auf einer Raumstation fällt der Kontakt zur Erde aus, und an Bord ist jemand, der nicht dorthin gehört."},
    {u"small-miracles", u"Kleine Wunder", 2025, 94, u"Komödie", u"Drama", 7.7, false, 0xFF231A1C, 0xFFD2706E,
     u"Ein erfolgloser Zauberer muss ein Kinderfest retten und lernt dabei, woran er wirklich glaubt."},
    {u"unknown-route", u"Unbekannte Route", 2023, 108, u"Abenteuer", u"Mystery", 7.5, false, 0xFF142026, 0xFF4F8FA0,
     u"Eine Navigations-App führt eine Familie auf eine Straße, die auf keiner Karte verzeichnet ist."},
};
// clang-format on

QList<Movie> makeItems() {
    // Keeps the table's order, which is therefore also the order in which findById searches.
    QList<Movie> out;
    for (const Row& r : rows) {
        Movie m;
        // Without a length argument, fromUtf16 reads up to the terminating zero and copies the
        // characters, so the Movie does not depend on the table afterwards.
        m.id = QString::fromUtf16(r.id);
        m.title = QString::fromUtf16(r.title);
        m.description = QString::fromUtf16(r.description);
        m.year = r.year;
        m.durationMinutes = r.minutes;
        // The order is kept: the detail page shows the genres as chips in this sequence.
        m.genres = {QString::fromUtf16(r.genre1), QString::fromUtf16(r.genre2)};
        m.rating = r.rating;
        // fromRgba takes over the alpha byte, which the QColor constructor for a QRgb ignores. The
        // list must not be empty, since the detail page calls first() and last() on it without a
        // check.
        m.colors = {QColor::fromRgba(r.from), QColor::fromRgba(r.to)};
        m.isNew = r.isNew;
        // Moving avoids copying the strings and lists; m is built anew on the next pass, so its
        // moved-from state is not read.
        out.append(std::move(m));
    }
    return out;
}

} // namespace

// Integer division gives the hours and the remainder gives the minutes, padded to width 2 in base
// 10 with zeros. The hour part stays even when it is zero: 94 gives "1h 34m", 60 gives "1h 00m"
// and 45 gives "0h 45m".
QString Movie::durationLabel() const {
    return QStringLiteral("%1h %2m")
        .arg(durationMinutes / 60)
        .arg(durationMinutes % 60, 2, 10, QLatin1Char('0'));
}

// The local static is initialised by the first call, and the language makes that safe when threads
// race for it. Later calls return the same list, so the reference may be kept while the program
// runs.
const QList<Movie>& DemoMovies::items() {
    static const QList<Movie> all = makeItems();
    return all;
}

// Compares ids exactly, including case: "orbit" finds a movie and "Orbit" does not. An empty id
// finds nothing, because no row has one.
std::optional<Movie> DemoMovies::findById(const QString& id) {
    for (const Movie& m : items()) {
        if (m.id == id) {
            return m;
        }
    }
    return std::nullopt;
}

} // namespace solvanta
