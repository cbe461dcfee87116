import QtQuick

// The live TV page ("/live"). Its content comes with its screen; until then the page area stays
// empty.
Item {
}
