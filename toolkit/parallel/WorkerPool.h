// Worker threads that live for one call: the caller hands tasks in, they run
// on the workers in the order given, and the pool finishes them all before it
// ends. Nothing outlives the call that made the pool; what the tasks share
// with the calling thread is theirs to guard. Its users: the PNG encoder
// (toolkit/png), the image loads and page encodes of toolkit/image, the
// make's image collection (engine/build) and the page output of the
// exporters (engine/exporters).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ornivel {

// The number of workers a call uses: the machine's hardware concurrency, or
// 1 when the machine does not tell.
unsigned HardwareWorkerCount();

class WorkerPool {
 public:
  // Starts workerCount threads. With 0 or 1 no thread is started and every
  // task runs on the calling thread, inside Submit.
  explicit WorkerPool(unsigned workerCount);
  // Runs every task still queued, then ends the threads.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a task for the next free worker (tasks start in submission
  // order), or runs it at once when the pool has no threads. A task must not
  // throw; it may submit further tasks.
  void Submit(std::function<void()> task);

  // The threads started (0 when tasks run on the calling thread).
  std::size_t ThreadCount() const { return threads_.size(); }

 private:
  void RunWorker();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ornivel
