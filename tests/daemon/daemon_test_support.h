// What the daemon's tests share: the fixtures of tests/support and the
// recording sound of the testing library, in one include.
#pragma once

#include "config/settings.h"
#include "daemon/talk_daemon.h"
#include "platform/log.h"
#include "protocol/ntalk_ctl_msg.h"
#include "protocol/ntalk_ctl_response.h"
#include "protocol/otalk_ctl_msg.h"
#include "protocol/talk_codes.h"
#include "protocol/wire_format.h"
#include "support/caller.h"
#include "support/fake_host.h"
#include "support/log_reader.h"
#include "support/request_fields.h"
#include "support/test_support.h"
#include "testing/recording_sound.h"
#include "testing/virtual_clock.h"
