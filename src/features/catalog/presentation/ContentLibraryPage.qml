import QtQuick

// The movie and the series library ("/movies", "/series"). Its content comes with its screen;
// until then the page area stays empty.
Item {
    // The name of the title text ("Filme" or "Serien") and the content type ("movie" or "series").
    required property string titleKey
    required property string contentType
}
