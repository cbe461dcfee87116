import QtQuick

// The favorites page ("/favorites"). Its content comes with its screen; until then the page area
// stays empty.
Item {
}
