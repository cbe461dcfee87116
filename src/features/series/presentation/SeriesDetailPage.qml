import QtQuick

// The detail page of one series ("/series/:seriesId?season=N"). Its content comes with its
// screen; until then the page area stays empty.
Item {
    required property string seriesId
    // The season to show first, or undefined for none.
    required property var season
}
