/* The bare exchange loop: the floor a scan's processor time is measured against. It opens a
 * serial line (a real device or la320sim's pseudo-terminal) at 19200 baud, 8 data bits, no
 * parity, 2 stop bits, and at every tick (18.2065 a second, on the monotonic clock) makes
 * the exchanges a scan makes: each command with its CR out, the reply up to its CR back.
 * Nothing else: no window, no log, no files. At the end it prints one line:
 *
 *   exchange loop: TICKS ticks, EXCHANGES exchanges, MISSED missed, lateness median M ms p99 P ms
 *
 * where a tick is missed when the exchanges of the tick before were still running at its
 * time, and the lateness is the time from a tick to its first command's write.
 *
 *   exchange_loop --line PATH --seconds S [COMMAND ...]       (default commands: x1 f q)
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#define TICKS_PER_SECOND 18.2065
#define REPLY_TIMEOUT_MS 500
#define MAX_COMMANDS 16

static double now_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static void sleep_until(double t) {
  struct timespec at;
  at.tv_sec = (time_t)t;
  at.tv_nsec = (long)((t - (double)at.tv_sec) * 1e9);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) == EINTR) {
  }
}

/* The line as PX730 sets it: raw, except that the line discipline gathers each reply up to
 * its CR and wakes the reader once for it (canonical input with the CR as the end of a line
 * and every editing character disabled). */
static int open_line(const char* path) {
  int fd = open(path, O_RDWR | O_NOCTTY);
  if (fd < 0) return -1;
  struct termios tio;
  if (tcgetattr(fd, &tio) == 0) {
    cfmakeraw(&tio);
    tio.c_lflag |= ICANON;
    const int disabled[] = {VEOF, VEOL2, VERASE, VKILL, VWERASE, VREPRINT, VLNEXT,
                            VDISCARD, VINTR, VQUIT, VSUSP, VSTART, VSTOP};
    for (size_t i = 0; i < sizeof disabled / sizeof disabled[0]; ++i) {
      tio.c_cc[disabled[i]] = _POSIX_VDISABLE;
    }
    tio.c_cc[VEOL] = '\r';
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cflag &= ~(CSIZE | PARENB | CRTSCTS);
    tio.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
    cfsetispeed(&tio, B19200);
    cfsetospeed(&tio, B19200);
    tcsetattr(fd, TCSANOW, &tio);
  }
  return fd;
}

/* Writes the command and its CR; 0 when done. */
static int send_command(int fd, const char* command) {
  char wire[64];
  size_t n = strlen(command);
  if (n + 1 > sizeof wire) return -1;
  memcpy(wire, command, n);
  wire[n++] = '\r';
  size_t done = 0;
  while (done < n) {
    ssize_t w = write(fd, wire + done, n - done);
    if (w > 0) {
      done += (size_t)w;
    } else if (!(w < 0 && errno == EINTR)) {
      return -1;
    }
  }
  return 0;
}

/* Reads up to and including the CR; 0 when a whole reply came in time. */
static int read_reply(int fd) {
  char buffer[256];
  const double deadline = now_seconds() + REPLY_TIMEOUT_MS / 1000.0;
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    const int left = (int)((deadline - now_seconds()) * 1000) + 1;
    if (left <= 0 || poll(&p, 1, left) <= 0) return -1;
    const ssize_t r = read(fd, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return -1;
    if (memchr(buffer, '\r', (size_t)r) != NULL) return 0;
  }
}

static int compare_doubles(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  const char* line = NULL;
  double seconds = 0;
  const char* commands[MAX_COMMANDS];
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--line") == 0 && i + 1 < argc) {
      line = argv[++i];
    } else if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = atof(argv[++i]);
    } else if (count < MAX_COMMANDS) {
      commands[count++] = argv[i];
    }
  }
  if (line == NULL || !(seconds > 0)) {
    fprintf(stderr, "usage: exchange_loop --line PATH --seconds S [COMMAND ...]\n");
    return 2;
  }
  if (count == 0) {
    commands[count++] = "x1";
    commands[count++] = "f";
    commands[count++] = "q";
  }
  const int fd = open_line(line);
  if (fd < 0) {
    fprintf(stderr, "exchange_loop: %s: %s\n", line, strerror(errno));
    return 1;
  }
  const long ticks = (long)(seconds * TICKS_PER_SECOND);
  double* lateness = calloc((size_t)ticks + 1, sizeof *lateness);
  if (lateness == NULL) return 1;
  long taken = 0, exchanges = 0, missed = 0;
  const double start = now_seconds();
  for (long k = 1; k <= ticks; ++k) {
    const double due = start + (double)k / TICKS_PER_SECOND;
    if (now_seconds() >= due + 1 / TICKS_PER_SECOND) {  /* the last tick's exchanges ran over */
      ++missed;
      continue;
    }
    sleep_until(due);
    for (int c = 0; c < count; ++c) {
      if (send_command(fd, commands[c]) != 0) {
        fprintf(stderr, "exchange_loop: %s: cannot send\n", line);
        return 1;
      }
      if (c == 0) lateness[taken++] = now_seconds() - due;
      if (read_reply(fd) != 0) {
        fprintf(stderr, "exchange_loop: %s: no reply to %s\n", line, commands[c]);
        return 1;
      }
      ++exchanges;
    }
  }
  qsort(lateness, (size_t)taken, sizeof *lateness, compare_doubles);
  const double median = taken > 0 ? lateness[taken / 2] : 0;
  const double p99 = taken > 0 ? lateness[(taken * 99) / 100] : 0;
  printf("exchange loop: %ld ticks, %ld exchanges, %ld missed, lateness median %.3f ms p99 %.3f ms\n",
         taken, exchanges, missed, median * 1e3, p99 * 1e3);
  free(lateness);
  close(fd);
  return 0;
}
