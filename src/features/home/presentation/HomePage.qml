import QtQuick

// The home page ("/"). Its content comes with its screen; until then the page area stays empty.
Item {
}
