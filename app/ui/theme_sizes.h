/*
 * Holds fixed pixel sizes and translucent whites and offers them both to QML, as constant
 * properties, and to C++, as static functions. Each property reads the function of the same name,
 * so a value is written in one place. Sizes are plain integers known at compile time, while the
 * colours are built on each call through one private helper. Nothing is stored and nothing changes
 * at run time.
 */
#pragma once

// The named sizes of every screen, beside the ThemePalette colours: spacing,
// corner radii, the type scale and the white veils and inks. Named by role and
// step; `import Tavin.Ui` gives ThemeSizes in QML. Space and radius share one
// ladder (the same step is the same number of pixels). Veils are white at a low
// opacity (hover, edges, dividers, faint fills), inks white at a high one (text,
// placeholders, strong edges); a control that takes an opacity reads the
// veil's alpha (`ThemeSizes.veilS.a`).

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tavin {

// The getters are static, so C++ code can call them without the QML singleton. The properties are
// CONSTANT and have no notify signal, so QML bindings would not follow a value that changed while
// the program runs. A new step needs both a property and a getter.
class ThemeSizes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int space3xs READ space3xs CONSTANT)
    Q_PROPERTY(int space2xs READ space2xs CONSTANT)
    Q_PROPERTY(int spaceXs READ spaceXs CONSTANT)
    Q_PROPERTY(int spaceS READ spaceS CONSTANT)
    Q_PROPERTY(int spaceM READ spaceM CONSTANT)
    Q_PROPERTY(int spaceL READ spaceL CONSTANT)
    Q_PROPERTY(int spaceXl READ spaceXl CONSTANT)
    Q_PROPERTY(int space2xl READ space2xl CONSTANT)
    Q_PROPERTY(int space3xl READ space3xl CONSTANT)
    Q_PROPERTY(int space4xl READ space4xl CONSTANT)
    Q_PROPERTY(int space5xl READ space5xl CONSTANT)
    Q_PROPERTY(int radius3xs READ radius3xs CONSTANT)
    Q_PROPERTY(int radius2xs READ radius2xs CONSTANT)
    Q_PROPERTY(int radiusXs READ radiusXs CONSTANT)
    Q_PROPERTY(int radiusS READ radiusS CONSTANT)
    Q_PROPERTY(int radiusM READ radiusM CONSTANT)
    Q_PROPERTY(int radiusL READ radiusL CONSTANT)
    Q_PROPERTY(int radiusXl READ radiusXl CONSTANT)
    Q_PROPERTY(int radius2xl READ radius2xl CONSTANT)
    Q_PROPERTY(int radius3xl READ radius3xl CONSTANT)
    Q_PROPERTY(int radius4xl READ radius4xl CONSTANT)
    Q_PROPERTY(int radius5xl READ radius5xl CONSTANT)
    Q_PROPERTY(int typeCaptionS READ typeCaptionS CONSTANT)
    Q_PROPERTY(int typeCaption READ typeCaption CONSTANT)
    Q_PROPERTY(int typeBodyS READ typeBodyS CONSTANT)
    Q_PROPERTY(int typeBody READ typeBody CONSTANT)
    Q_PROPERTY(int typeBodyL READ typeBodyL CONSTANT)
    Q_PROPERTY(int typeTitleS READ typeTitleS CONSTANT)
    Q_PROPERTY(int typeTitle READ typeTitle CONSTANT)
    Q_PROPERTY(int typeTitleL READ typeTitleL CONSTANT)
    Q_PROPERTY(int typeTitleXl READ typeTitleXl CONSTANT)
    Q_PROPERTY(int typeHeadlineS READ typeHeadlineS CONSTANT)
    Q_PROPERTY(int typeHeadline READ typeHeadline CONSTANT)
    Q_PROPERTY(int typeHeadlineL READ typeHeadlineL CONSTANT)
    Q_PROPERTY(int typeDisplayS READ typeDisplayS CONSTANT)
    Q_PROPERTY(int typeDisplay READ typeDisplay CONSTANT)
    Q_PROPERTY(int typeDisplayL READ typeDisplayL CONSTANT)
    Q_PROPERTY(QColor veil3xs READ veil3xs CONSTANT)
    Q_PROPERTY(QColor veil2xs READ veil2xs CONSTANT)
    Q_PROPERTY(QColor veilXs READ veilXs CONSTANT)
    Q_PROPERTY(QColor veilS READ veilS CONSTANT)
    Q_PROPERTY(QColor veilM READ veilM CONSTANT)
    Q_PROPERTY(QColor veilL READ veilL CONSTANT)
    Q_PROPERTY(QColor veilXl READ veilXl CONSTANT)
    Q_PROPERTY(QColor veil2xl READ veil2xl CONSTANT)
    Q_PROPERTY(QColor ink3xs READ ink3xs CONSTANT)
    Q_PROPERTY(QColor ink2xs READ ink2xs CONSTANT)
    Q_PROPERTY(QColor inkXs READ inkXs CONSTANT)
    Q_PROPERTY(QColor inkS READ inkS CONSTANT)
    Q_PROPERTY(QColor inkM READ inkM CONSTANT)
    Q_PROPERTY(QColor inkL READ inkL CONSTANT)
    Q_PROPERTY(QColor inkXl READ inkXl CONSTANT)
    Q_PROPERTY(QColor ink2xl READ ink2xl CONSTANT)
    Q_PROPERTY(QColor ink3xl READ ink3xl CONSTANT)

public:
    using QObject::QObject;

    // Spacing, margins and padding.
    static constexpr int space3xs() { return 2; }
    // From here the ladder climbs by 2 pixels a step up to 20.
    static constexpr int space2xs() { return 4; }
    static constexpr int spaceXs() { return 6; }
    static constexpr int spaceS() { return 8; }
    static constexpr int spaceM() { return 10; }
    static constexpr int spaceL() { return 12; }
    static constexpr int spaceXl() { return 14; }
    static constexpr int space2xl() { return 16; }
    static constexpr int space3xl() { return 18; }
    static constexpr int space4xl() { return 20; }
    // The last step is 4 pixels, not 2: 22 is left out.
    static constexpr int space5xl() { return 24; }
    // Corner radii.
    static constexpr int radius3xs() { return 2; }
    // The radii are written out separately and not taken from the spacing functions, so a change
    // to one ladder has to be repeated in the other to keep the steps equal.
    static constexpr int radius2xs() { return 4; }
    static constexpr int radiusXs() { return 6; }
    static constexpr int radiusS() { return 8; }
    static constexpr int radiusM() { return 10; }
    static constexpr int radiusL() { return 12; }
    static constexpr int radiusXl() { return 14; }
    static constexpr int radius2xl() { return 16; }
    static constexpr int radius3xl() { return 18; }
    static constexpr int radius4xl() { return 20; }
    static constexpr int radius5xl() { return 24; }
    // Font pixel sizes, smallest first.
    static constexpr int typeCaptionS() { return 11; }
    static constexpr int typeCaption() { return 12; }
    static constexpr int typeBodyS() { return 13; }
    static constexpr int typeBody() { return 14; }
    static constexpr int typeBodyL() { return 15; }
    static constexpr int typeTitleS() { return 16; }
    static constexpr int typeTitle() { return 17; }
    static constexpr int typeTitleL() { return 18; }
    static constexpr int typeTitleXl() { return 19; }
    static constexpr int typeHeadlineS() { return 20; }
    // Sizes grow by one pixel up to 20, then by two from here to 28, and by four for the last step
    // to 32.
    static constexpr int typeHeadline() { return 22; }
    static constexpr int typeHeadlineL() { return 24; }
    static constexpr int typeDisplayS() { return 26; }
    static constexpr int typeDisplay() { return 28; }
    static constexpr int typeDisplayL() { return 32; }
    // White veils.
    static QColor veil3xs() { return white(0.04); }
    // Veils rise in even steps of 0.02, from 0.04 to 0.18. Over black, 0.1 gives a grey of about
    // 26 out of 255.
    static QColor veil2xs() { return white(0.06); }
    static QColor veilXs() { return white(0.08); }
    static QColor veilS() { return white(0.1); }
    static QColor veilM() { return white(0.12); }
    static QColor veilL() { return white(0.14); }
    static QColor veilXl() { return white(0.16); }
    static QColor veil2xl() { return white(0.18); }
    // White inks.
    static QColor ink3xs() { return white(0.35); }
    // Inks have no fixed step: this one is 0.03 above the last, the next 0.07 higher. They do keep
    // rising, and the faintest, 0.35, is still well above the strongest veil, 0.18.
    static QColor ink2xs() { return white(0.38); }
    static QColor inkXs() { return white(0.45); }
    static QColor inkS() { return white(0.6); }
    static QColor inkM() { return white(0.65); }
    static QColor inkL() { return white(0.7); }
    static QColor inkXl() { return white(0.8); }
    static QColor ink2xl() { return white(0.85); }
    static QColor ink3xl() { return white(0.9); }

private:
    // The opacity must lie between 0 and 1, or Qt returns an invalid colour. Only the alpha
    // varies, so what the eye sees depends on the surface below: the same veil is plain on a dark
    // background and vanishes on a white one. QColor keeps channels as integers, so an alpha read
    // back can differ slightly from the number given here.
    static QColor white(qreal opacity) { return QColor::fromRgbF(1, 1, 1, opacity); }
};

} // namespace tavin
