// The title screen: logo, arpeggios, the banded picture, version and credit.
#pragma once

namespace ff::shell {

void ShowTitle();

}  // namespace ff::shell
