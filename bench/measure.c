/* Run one program and report on it alone.
 *
 * usage: measure DIR PROGRAM [ARG...]
 *
 * Runs PROGRAM in DIR with its standard output discarded, then prints one line:
 * wall seconds, CPU seconds, peak RSS bytes, read and write system calls, exit
 * status. Peak RSS comes from wait4() on the child; a child keeps the peak of
 * the process it was forked from, which is why this is a small C program and
 * not the Python script that drives it. The system call counts are read from
 * /proc/PID/io while the child is a zombie, before it is reaped.
 */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

static long long io_field(const char* io, const char* name) {
  const char* p = strstr(io, name);
  return p ? atoll(p + strlen(name)) : -1;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: measure DIR PROGRAM [ARG...]\n");
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    perror(argv[1]);
    return 2;
  }
  double start = now();
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execv(argv[2], argv + 2);
    perror(argv[2]);
    _exit(127);
  }
  siginfo_t info;
  if (pid < 0 || waitid(P_PID, pid, &info, WEXITED | WNOWAIT) != 0) {
    perror("measure");
    return 2;
  }
  double wall = now() - start;

  char path[64], io[1024] = "";
  snprintf(path, sizeof path, "/proc/%d/io", (int)pid);
  FILE* f = fopen(path, "r");
  if (f) {
    io[fread(io, 1, sizeof io - 1, f)] = '\0';
    fclose(f);
  }
  int status;
  struct rusage ru;
  wait4(pid, &status, 0, &ru);
  double cpu = ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec +
               ru.ru_stime.tv_usec / 1e6;
  printf("%.6f %.6f %lld %lld %lld %d\n", wall, cpu, (long long)ru.ru_maxrss * 1024,
         io_field(io, "syscr: "), io_field(io, "syscw: "), status);
  return 0;
}
