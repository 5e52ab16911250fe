/*
 * Runs an action at thread end through a pthread key's destructor, which the system calls only for
 * threads whose record is not null.
 */
#include "platform/thread_end.h"

#include <pthread.h>

#include <type_traits>

namespace orbenta::platform {

static_assert(std::is_same_v<pthread_key_t, unsigned int>, "ThreadEndCall keeps the system's key");

bool ThreadEndCall::Create(void (*action)(void* record)) { return pthread_key_create(&key_, action) == 0; }

bool ThreadEndCall::Arm(void* record) { return pthread_setspecific(key_, record) == 0; }

}  // namespace orbenta::platform
