// The other process of the shared-object tests. It works on the machine
// named by the environment and answers by its exit code:
//   hold-mutex NAME          takes the mutex, writes "held", then waits to be killed
//   set-event NAME           opens the event and sets it (3 when there is none)
//   wait-event NAME MS       opens the event and waits for it (0 set, 1 not)
//   take-semaphore NAME N    takes up to N at once without waiting: exits with the count taken
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win/threads.h"

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const char *verb = argv[1], *name = argv[2];
    if (strcmp(verb, "hold-mutex") == 0) {
        HANDLE h = CreateMutexA(NULL, FALSE, name);
        if (h == NULL || WaitForSingleObject(h, 10000) != WAIT_OBJECT_0)
            return 1;
        printf("held\n");
        fflush(stdout);
        for (;;)
            pause();
    }
    if (strcmp(verb, "set-event") == 0) {
        HANDLE h = OpenEventA(EVENT_MODIFY_STATE, FALSE, name);
        return h == NULL ? 3 : SetEvent(h) ? 0 : 1;
    }
    if (strcmp(verb, "wait-event") == 0 && argc > 3) {
        HANDLE h = OpenEventA(SYNCHRONIZE, FALSE, name);
        if (h == NULL)
            return 3;
        printf("waiting\n");
        fflush(stdout);
        return WaitForSingleObject(h, (DWORD)atoi(argv[3])) == WAIT_OBJECT_0 ? 0 : 1;
    }
    if (strcmp(verb, "take-semaphore") == 0 && argc > 3) {
        HANDLE h = OpenSemaphoreA(SYNCHRONIZE, FALSE, name);
        if (h == NULL)
            return 100;
        int n = 0;
        while (n < atoi(argv[3]) && WaitForSingleObject(h, 0) == WAIT_OBJECT_0)
            n++;
        return n;
    }
    return 2;
}
