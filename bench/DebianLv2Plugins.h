#pragma once

/** Stereo plug-ins of dpf-plugins-lv2 and dragonfly-reverb-lv2 (scripts/install-deps.sh), by URI: the
    engine benchmark's chain and the idle program benchmark's LV2 project. */
inline const char* const debianLv2PluginUris[] = {
    "http://distrho.sf.net/plugins/3BandEQ",
    "http://www.niallmoody.com/ndcplugs/soulforce.htm",
    "http://distrho.sf.net/plugins/PingPongPan",
    "http://distrho.sf.net/plugins/MVerb",
    "http://distrho.sf.net/plugins/MaGigaverb",
    "urn:dragonfly:early",
};
