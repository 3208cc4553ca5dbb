// The payment sheet (route "billing.payment"): a header over the content of
// the current step, one file per step (Payment<Step>Step.qml, its view built
// by payment_<step>_step.cpp). A change of step cross-fades the contents over
// 220 ms while the height follows; the outgoing content takes no input meanwhile.
pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tavin.Settings
import Tavin.Ui
import Tavin.Billing

Item {
    id: root

    // The route's name for assistive tools, announced as it opens.
    readonly property string title: root.sheet && root.sheet.view ? root.sheet.view.title : ""
    objectName: "paymentSheet"

    property RouteContext route
    property PaymentSheetState sheet

    readonly property int contentWidth: Math.min(width, 640) - 40

    // Arabic reads right to left; painted items keep their drawing.
    LayoutMirroring.enabled: AppTexts.rightToLeft
    LayoutMirroring.childrenInherit: true

    Binding {
        target: root.sheet
        property: "window"
        value: root.Window.window
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: (root.width - root.contentWidth) / 2
            width: root.contentWidth
            spacing: ThemeSizes.space2xl

            PaymentSheetHeader {
                width: parent.width
                title: root.sheet.view.title
                closable: root.sheet.view.closable
                onCloseRequested: root.sheet.close()
            }

            Item {
                id: steps
                width: parent.width
                readonly property Item currentPane: [methodPane, formPane, loadingPane, successPane, errorPane][root.sheet.step]
                height: currentPane ? currentPane.implicitHeight : 0
                clip: true
                Behavior on height {
                    NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
                }

                PaymentMethodStep {
                    id: methodPane
                    width: parent.width
                    sheet: root.sheet
                }
                PaymentFormStep {
                    id: formPane
                    width: parent.width
                    sheet: root.sheet
                }
                PaymentLoadingStep {
                    id: loadingPane
                    width: parent.width
                    sheet: root.sheet
                }
                PaymentSuccessStep {
                    id: successPane
                    width: parent.width
                    sheet: root.sheet
                }
                PaymentErrorStep {
                    id: errorPane
                    width: parent.width
                    sheet: root.sheet
                }
            }
        }
    }
}
