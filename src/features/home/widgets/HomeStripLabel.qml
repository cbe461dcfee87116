import QtQuick
import Solvanta

// The small bold caption above a row of cards.
Text {
    font.pixelSize: 14
    font.bold: true
    color: AppTheme.dark.secondaryText
    elide: Text.ElideRight
}
