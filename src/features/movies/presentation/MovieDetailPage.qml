import QtQuick

// The detail page of one movie ("/movies/:movieId"). Its content comes with its screen; until
// then the page area stays empty.
Item {
    required property string movieId
}
