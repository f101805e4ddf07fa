// The two options switched in place: the skill level and the sound.
#pragma once

namespace ff::panel {

// Sets SkillName, SkillDelay (in delay units, which nothing scales),
// RoundLength and MaxStartKeys from SkillLevel and rewrites the panel's skill
// field.
void ApplySkill();
void ToggleSound();
void ShowSoundState();

}  // namespace ff::panel
