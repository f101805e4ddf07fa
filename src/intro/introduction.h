// The introduction: a welcome page and three sections of text pages.
#pragma once

namespace ff::intro {

void RunIntroduction();

}  // namespace ff::intro
