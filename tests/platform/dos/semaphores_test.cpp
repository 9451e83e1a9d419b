/*
 * Checks event and mutex semaphores and the starting of threads, mainly through the return codes.
 * A second thread posts, waits or competes for the mutex where one thread alone could not show the
 * behaviour. Each std::thread is joined before the handle it uses is closed, and results taken
 * inside the mutex threads come back through atomics to be checked here.
 */
#include "platform/dos/semaphores.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/dos/threads.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(EventSemaphore, WaitTimesOutWhenNobodyPosts) {
  HEV event = nullptr;
  ASSERT_EQ(DosCreateEventSem(nullptr, &event, 0, 0), NO_ERROR);
  const auto start = Clock::now();
  EXPECT_EQ(DosWaitEventSem(event, 50), ERROR_TIMEOUT);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
  // A timeout of 0 only asks for the state and does not wait.
  EXPECT_EQ(DosWaitEventSem(event, 0), ERROR_TIMEOUT);
  DosCloseEventSem(event);
}

TEST(EventSemaphore, PostFromAnotherThreadWakesAnUnlimitedWait) {
  HEV event = nullptr;
  ASSERT_EQ(DosCreateEventSem(nullptr, &event, 0, 0), NO_ERROR);
  // The sleep gives this thread time to be waiting already when the post comes.
  std::thread poster([event] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DosPostEventSem(event);
  });
  EXPECT_EQ(DosWaitEventSem(event, SEM_INDEFINITE_WAIT), NO_ERROR);
  poster.join();
  // It stays posted until reset.
  EXPECT_EQ(DosWaitEventSem(event, 0), NO_ERROR);
  DosCloseEventSem(event);
}

TEST(EventSemaphore, ReturnCodesTellPostAndResetStatesApart) {
  HEV event = nullptr;
  ASSERT_EQ(DosCreateEventSem(nullptr, &event, 0, 0), NO_ERROR);
  // A value the call has to overwrite: the count is set to 0 even when the reset reports that
  // there was nothing to reset.
  ULONG posts = 99;
  EXPECT_EQ(DosResetEventSem(event, &posts), ERROR_ALREADY_RESET);
  EXPECT_EQ(posts, 0u);
  EXPECT_EQ(DosPostEventSem(event), NO_ERROR);
  // The second post is reported but still counted, hence the 2 from the reset below.
  EXPECT_EQ(DosPostEventSem(event), ERROR_ALREADY_POSTED);
  EXPECT_EQ(DosResetEventSem(event, &posts), NO_ERROR);
  EXPECT_EQ(posts, 2u);
  EXPECT_EQ(DosResetEventSem(event, nullptr), ERROR_ALREADY_RESET);
  DosCloseEventSem(event);
  EXPECT_EQ(DosPostEventSem(nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(DosWaitEventSem(nullptr, 0), ERROR_INVALID_HANDLE);
}

TEST(EventSemaphore, OpenByNameSharesTheEvent) {
  const char* name = "\\sem32\\test-open-by-name";
  HEV created = nullptr;
  HEV opened = nullptr;
  EXPECT_EQ(DosOpenEventSem(name, &opened), ERROR_SEM_NOT_FOUND);
  ASSERT_EQ(DosCreateEventSem(name, &created, 0, 0), NO_ERROR);
  HEV duplicate = nullptr;
  EXPECT_EQ(DosCreateEventSem(name, &duplicate, 0, 0), ERROR_DUPLICATE_NAME);
  ASSERT_EQ(DosOpenEventSem(name, &opened), NO_ERROR);

  // Either order of wait and post will do: the event stays posted, so a late waiter gets through
  // as well.
  std::thread waiter([opened] { EXPECT_EQ(DosWaitEventSem(opened, 5000), NO_ERROR); });
  EXPECT_EQ(DosPostEventSem(created), NO_ERROR);
  waiter.join();

  // The name lives while any handle is open.
  DosCloseEventSem(created);
  // The creating handle is closed, yet opened still keeps the name; it is gone only once again and
  // opened are closed too.
  HEV again = nullptr;
  ASSERT_EQ(DosOpenEventSem(name, &again), NO_ERROR);
  DosCloseEventSem(again);
  DosCloseEventSem(opened);
  EXPECT_EQ(DosOpenEventSem(name, &again), ERROR_SEM_NOT_FOUND);
}

TEST(MutexSemaphore, RequestTimesOutWhileAnotherThreadOwnsIt) {
  HMTX mutex = nullptr;
  ASSERT_EQ(DosCreateMutexSem(nullptr, &mutex, 0, 0), NO_ERROR);
  ASSERT_EQ(DosRequestMutexSem(mutex, SEM_INDEFINITE_WAIT), NO_ERROR);
  EXPECT_EQ(DosRequestMutexSem(mutex, 0), NO_ERROR) << "the owner's requests nest";

  std::atomic<APIRET> timedOut{NO_ERROR};
  std::atomic<APIRET> notOwner{NO_ERROR};
  // This has to be another thread, because a request by the owner would nest and succeed.
  std::thread other([&] {
    timedOut = DosRequestMutexSem(mutex, 30);
    notOwner = DosReleaseMutexSem(mutex);
  });
  other.join();
  EXPECT_EQ(timedOut.load(), ERROR_TIMEOUT);
  EXPECT_EQ(notOwner.load(), ERROR_NOT_OWNER);

  // Two requests were granted, so it takes two releases before another thread can have the mutex.
  EXPECT_EQ(DosReleaseMutexSem(mutex), NO_ERROR);
  EXPECT_EQ(DosReleaseMutexSem(mutex), NO_ERROR);
  // timedOut still holds ERROR_TIMEOUT from the first thread, so NO_ERROR afterwards can only come
  // from this request.
  std::thread taker([&] { timedOut = DosRequestMutexSem(mutex, 1000); DosReleaseMutexSem(mutex); });
  taker.join();
  EXPECT_EQ(timedOut.load(), NO_ERROR);
  EXPECT_EQ(DosReleaseMutexSem(mutex), ERROR_NOT_OWNER);
  DosCloseMutexSem(mutex);
}

TEST(Threads, BeginThreadRunsTheProcedureWithItsArgument) {
  HEV done = nullptr;
  ASSERT_EQ(DosCreateEventSem(nullptr, &done, 0, 0), NO_ERROR);
  struct Context {
    HEV done;
    std::atomic<int> value{0};
  } context{done};
  // The lambda captures nothing so that it converts to a plain function pointer; the context
  // travels through the void pointer.
  const int id = BeginThread(
      [](void* raw) {
        auto* ctx = static_cast<Context*>(raw);
        // Stored before the post, so that the thread woken by the post finds 42.
        ctx->value = 42;
        DosPostEventSem(ctx->done);
      },
      320000, &context);
  EXPECT_GT(id, 0);
  ASSERT_EQ(DosWaitEventSem(done, 5000), NO_ERROR);
  EXPECT_EQ(context.value.load(), 42);
  DosCloseEventSem(done);
  EXPECT_EQ(BeginThread(nullptr, 0, nullptr), -1);
}

}  // namespace
