import QtQuick
import Solvanta

// The artwork of a home card: the image cropped to cover its box, with the painted placeholder of
// the given seed while it loads or when there is none.
NetworkArtwork {
    id: artwork

    property string seed

    fit: Image.PreserveAspectCrop
    placeholder: Component {
        MediaArtwork {
            colors: ["#FF172A46", "#FF168BFF"]
            seed: artwork.seed
            icon: "play"
        }
    }
}
