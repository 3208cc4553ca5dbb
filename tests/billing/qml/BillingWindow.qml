// The billing screens' test window: the navigation host that shows the plans
// sheet and the account page.
import QtQuick
import Tavin.Billing
import Tavin.Test

TestRoot {
    height: 860
}
