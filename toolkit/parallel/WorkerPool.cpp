/*
 * Runs tasks on a fixed set of threads that share one mutex-guarded FIFO queue, or runs them
 * inline when fewer than two workers are asked for. Submit queues a task and wakes one worker. The
 * destructor sets stopping_ and wakes all workers, which empty the queue before they return, so
 * the joins wait for every queued task.
 */
#include "toolkit/parallel/WorkerPool.h"

#include <utility>

namespace ornivel {

unsigned HardwareWorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

WorkerPool::WorkerPool(unsigned workerCount) {
  if (workerCount <= 1) return;
  threads_.reserve(workerCount);
  for (unsigned i = 0; i < workerCount; ++i) threads_.emplace_back([this] { RunWorker(); });
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Submit(std::function<void()> task) {
  if (threads_.empty()) {
    task();
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::RunWorker() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // A stopping pool still runs what was queued before it stopped.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    // The task runs outside the lock, so it can Submit more work without deadlocking on mutex_.
    task();
  }
}

}  // namespace ornivel
