// RecordingTalkView is all inline; this file keeps the class's pair.
#include "support/recording_talk_view.h"
